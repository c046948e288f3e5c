// The onboarding wizard through its pages to the shop registration on the real back end, and who may reach
// the shop_registrations table.
#include "PhotosLiveFixture.h"

#include "core/services/SupabaseService.h"
#include "platform/ui/Navigator.h"
#include "screens/onboarding/OnboardingScreen.h"
#include "support/HttpClient.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace photoslive;
using app::OnboardingScreen;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Runs against the real back end with no one signed in, which is the state a new shop starts from.
// The table is read through the test's own SQL connection, so a check does not depend on what the
// client may see.
class OnboardingLiveTest : public LiveTest {
protected:
    // The base class selects store A and so sets the store header. Clearing the token and the
    // header must come after it, or the wizard would run as a member of that store. The table is
    // emptied because rows outlive a test and the tests count them.
    void SetUp() override {
        LiveTest::SetUp();
        signInAs({});  // the wizard runs before anyone signs in
        client->removeHeader("x-store-id");
        runSync(app::SupabaseService::initialize());
        be->exec(QStringLiteral("DELETE FROM public.shop_registrations"));
    }
    Json registrations() {
        return be->query(QStringLiteral("SELECT * FROM public.shop_registrations ORDER BY email"));
    }
    // Only the email and the shop name vary between calls; city, owner and phone stay fixed, so a
    // difference between two rows comes from those two or from the time of the call.
    bool registerShop(const QString &email, const QString &shop) {
        return runSync(app::SupabaseService::registerShop(QStringLiteral("Đà Nẵng"), email, QStringLiteral("Tư"),
                                                          QStringLiteral("0905123456"), shop));
    }
};

TEST_F(OnboardingLiveTest, ThroughThePagesToTheRegistration) {
    QStringList mails;
    // Replaces the real mail sender and notes the arguments of welcome mails only. It answers
    // false, as for a mail that was not sent, and the wizard must still reach its last page. The
    // fixture's TearDown takes the sender out again.
    app::BrevoService::setSender([&](app::BrevoService::Mail mail, QStringList args) -> QCoro::Task<bool> {
        if (mail == app::BrevoService::Mail::welcome) mails << args.join('|');
        co_return false;
    });
    testsupport::NavigatorWindow root;
    platform::ui::Navigator *nav = root.nav;
    nav->addRoute(QStringLiteral("/onboarding"), [](const platform::ui::RouteSettings &) { return new OnboardingScreen; });
    // An empty widget is enough here, as the test only asks for the name of the route reached.
    nav->addRoute(QStringLiteral("/auth"), [](const platform::ui::RouteSettings &) { return new QWidget; });
    nav->start(QStringLiteral("/onboarding"));
    root.show();
    QApplication::processEvents();
    // A QPointer becomes null if the navigator deletes the screen, so a later use cannot hit a
    // stale address unnoticed.
    QPointer<OnboardingScreen> s = qobject_cast<OnboardingScreen *>(nav->currentRoute());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mainButton()->text(), "Bắt đầu");
    testsupport::saveScreenshot(&root, QStringLiteral("onboarding_1_welcome"));

    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    ASSERT_EQ(s->page(), 1);
    // The order must follow OnboardingScreen::Field, because the loop below turns the index into
    // the field. The stray spaces and capitals are there to show what is trimmed or lower-cased on
    // the way to the table.
    const QStringList values = {QStringLiteral("  Café Góc Phố "), QStringLiteral("Trần Thị Tư"),
                                QStringLiteral("0905 123 456"), QStringLiteral(" Owner@Quan.VN "),
                                QStringLiteral("Đà Nẵng")};
    for (int i = 0; i < values.size(); ++i) s->field(OnboardingScreen::Field(i))->setText(values[i]);
    testsupport::saveScreenshot(&root, QStringLiteral("onboarding_2_form"));
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    // The click only starts the registration; the answer arrives through the event loop, so the
    // page is checked after the wait.
    ASSERT_TRUE(waitUntil([&] { return s->isFinished(); }));
    EXPECT_EQ(s->page(), 2);
    testsupport::saveScreenshot(&root, QStringLiteral("onboarding_3_success"));

    const Json rows = registrations();
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    EXPECT_EQ(row["email"], "owner@quan.vn");
    EXPECT_EQ(row["shop_name"], "Café Góc Phố");
    EXPECT_EQ(row["owner_name"], "Trần Thị Tư");
    EXPECT_EQ(row["phone"], "0905 123 456");  // not normalised
    // The form has no value for an address here, and the column then holds an empty text, not
    // null.
    EXPECT_EQ(row["address"], "");
    EXPECT_EQ(row["city"], "Đà Nẵng");
    EXPECT_EQ(row["app_version"], "1.0.0");
    // Local time with milliseconds and no zone mark, such as 2025-03-01T08:00:00.123; a trailing Z
    // or an offset would not match.
    const QRegularExpression local(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    EXPECT_TRUE(local.match(QString::fromStdString(row["installed_at"].get<std::string>())).hasMatch());
    EXPECT_TRUE(local.match(QString::fromStdString(row["last_seen_at"].get<std::string>())).hasMatch());

    EXPECT_EQ(fake->prefs["shop_email"], "Owner@Quan.VN");  // case kept on the device
    EXPECT_EQ(fake->prefs["recovery_email"], "Owner@Quan.VN");
    EXPECT_EQ(fake->prefs["owner_name"], "Trần Thị Tư");
    EXPECT_EQ(fake->prefs["onboarding_complete"], true);
    // Comparing the whole list also proves that exactly one welcome mail was asked for, with shop,
    // email and owner in that order.
    EXPECT_EQ(mails, QStringList{"Café Góc Phố|Owner@Quan.VN|Trần Thị Tư"});

    QTest::mouseClick(s->enterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/auth"; }));
}

TEST_F(OnboardingLiveTest, TheSameEmailKeepsOneRowWhichTheLaterRegistrationOverwrites) {
    ASSERT_TRUE(registerShop(QStringLiteral("a@quan.vn"), QStringLiteral("Quán Một")));
    const std::string first = registrations()[0]["installed_at"];
    const QString stamp = app::SupabaseService::localTimestamp();
    // Timestamps are compared as text, so the second registration must fall on a later one.
    // Otherwise both could carry the same installed_at and the EXPECT_NE below would fail by
    // chance.
    ASSERT_TRUE(waitUntil([&] { return app::SupabaseService::localTimestamp() != stamp; }));  // the clock moves on
    ASSERT_TRUE(registerShop(QStringLiteral("A@QUAN.VN "), QStringLiteral("Quán Hai")));
    ASSERT_TRUE(registerShop(QString(), QStringLiteral("Không email 1")));
    // Two spaces trim to the empty email, the same key as the null QString before it. Four
    // registrations thus leave two rows, each with the later shop name.
    ASSERT_TRUE(registerShop(QStringLiteral("  "), QStringLiteral("Không email 2")));
    const Json rows = registrations();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["email"], "");
    EXPECT_EQ(rows[0]["shop_name"], "Không email 2");
    EXPECT_EQ(rows[1]["email"], "a@quan.vn");
    EXPECT_EQ(rows[1]["shop_name"], "Quán Hai");
    EXPECT_NE(rows[1]["installed_at"], first);
    // An over-long text is refused by the back end: false, nothing stored.
    EXPECT_FALSE(registerShop(QStringLiteral("b@quan.vn"), QString(5000, QLatin1Char('x'))));
    EXPECT_EQ(registrations().size(), 2u);
}

// Registering through the service works, yet the same table refuses direct requests, whether they
// carry the public key or a member's token.
TEST_F(OnboardingLiveTest, ClientsMayRegisterButNeverReadOrChangeRegistrations) {
    ASSERT_TRUE(registerShop(QStringLiteral("a@quan.vn"), QStringLiteral("Quán Một")));
    const QByteArray table = be->restUrl().toUtf8() + "/shop_registrations";
    const QByteArray anon = be->anonKey();
    struct Who {
        const char *name;
        QByteArray bearer;
    };
    const Who callers[] = {{"anon", anon}, {"signed-in member", people->lanToken}};
    for (const Who &who : callers) {
        SCOPED_TRACE(who.name);
        const testsupport::Headers h = {{"apikey", anon}, {"Authorization", "Bearer " + who.bearer},
                                        {"Content-Type", "application/json"}};
        // Any status from 400 up counts as a refusal, since the exact code may differ between the
        // two callers.
        EXPECT_GE(testsupport::httpRequest("GET", table + "?select=*", h).status, 400);
        EXPECT_GE(testsupport::httpRequest("POST", table, h, R"({"email":"x@y","shop_name":"s","owner_name":"o",
            "phone":"p","city":"c","app_version":"1","installed_at":"t","last_seen_at":"t"})").status, 400);
        // %40 is the encoded @, so the filter names the row that exists. A permitted change would
        // hit it and show in the check after the loop.
        EXPECT_GE(testsupport::httpRequest("PATCH", table + "?email=eq.a%40quan.vn", h, R"({"shop_name":"hacked"})").status,
                  400);
        EXPECT_GE(testsupport::httpRequest("DELETE", table + "?email=eq.a%40quan.vn", h).status, 400);
    }
    const Json rows = registrations();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["shop_name"], "Quán Một");
    // The operator reads them with the service key.
    const QByteArray service = be->serviceKey();
    const auto asService = testsupport::httpRequest(
        "GET", table + "?select=email", {{"apikey", service}, {"Authorization", "Bearer " + service}});
    EXPECT_EQ(asService.status, 200);
    EXPECT_EQ(asService.json().size(), 1u);
}

} // namespace
