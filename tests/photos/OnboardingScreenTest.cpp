// The onboarding wizard offscreen against a stand-in back end that refuses the registration: the checks of
// the form, "Bỏ qua", a failing preference write, and a registration without an e-mail.
#include "PhotosFixture.h"

#include "core/services/SupabaseService.h"
#include "platform/ui/Snack.h"
#include "screens/onboarding/OnboardingScreen.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace photostest;
using app::OnboardingScreen;
using testsupport::waitUntil;

namespace {

// Fixture whose mail sender records each call instead of sending, so a test can tell whether a
// welcome mail was attempted at all.
class OnboardingTest : public PhotosTest {
protected:
    OnboardingTest() : PhotosTest({.startService = true}) {}
    void SetUp() override {
        PhotosTest::SetUp();
        // Each call appends one entry, even for an empty argument list, and then reports failure.
        // The lambda captures this fixture, and the base TearDown removes it before the fixture is
        // destroyed.
        app::BrevoService::setSender([this](app::BrevoService::Mail, QStringList args) -> QCoro::Task<bool> {
            welcomeMails << args.join('|');
            co_return false;
        });
    }
    // Every call builds a new root window and navigator through showRoot, so a second call within
    // a test replaces the first window. The QPointer turns null if the screen is deleted with its
    // route.
    QPointer<OnboardingScreen> open() {
        showRoot();
        auto *screen = new OnboardingScreen;
        nav->push(screen);
        // Lets the pushed page be shown and laid out, since the tests ask for visibility and click
        // at once.
        QApplication::processEvents();
        return screen;
    }
    // Values go in by position in the Field enum: the first is the shop name, then owner, phone,
    // e-mail and city. A shorter list leaves the remaining fields as they were.
    void fill(OnboardingScreen *s, const QStringList &values) {
        for (int i = 0; i < values.size(); ++i) s->field(OnboardingScreen::Field(i))->setText(values[i]);
    }
    QStringList welcomeMails;
};

// An empty result from check means the text is accepted. The phone rows pin both the limit and the
// trimming: " 0901234 " has nine characters but only seven once trimmed and is refused, while the
// nine digits of "090123456" pass. E-mail and city may stay empty.
TEST(OnboardingChecks, FieldsAreCheckedOnTheTrimmedText) {
    struct Case {
        OnboardingScreen::Field field;
        const char *text;
        const char *error;
    };
    const Case cases[] = {
        {OnboardingScreen::ShopName, "  ", "Vui lòng nhập tên quán"},
        {OnboardingScreen::ShopName, "Café Góc Phố", ""},
        {OnboardingScreen::OwnerName, "", "Vui lòng nhập tên"},
        {OnboardingScreen::Phone, "09012345", "Số điện thoại không hợp lệ"},  // 8 characters
        {OnboardingScreen::Phone, " 0901234 ", "Số điện thoại không hợp lệ"},
        {OnboardingScreen::Phone, "090123456", ""},
        {OnboardingScreen::Email, "", ""},
        {OnboardingScreen::Email, "chu.quan", "Email không hợp lệ"},
        {OnboardingScreen::Email, "a@b", ""},
        {OnboardingScreen::City, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingScreen::check(c.field, QString::fromUtf8(c.text)), QString::fromUtf8(c.error)) << c.text;
}

TEST_F(OnboardingTest, SkipIsOnlyOnTheWelcomePageAndLeadsToLogin) {
    QPointer<OnboardingScreen> s = open();
    EXPECT_TRUE(s->skipButton()->isVisible());
    // The first press on the main button leads from the welcome page to the form, page 1; the
    // other tests here begin the same way.
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    EXPECT_EQ(s->page(), 1);
    EXPECT_FALSE(s->skipButton()->isVisible());
    EXPECT_EQ(s->mainButton()->text(), "Hoàn tất");

    // The first wizard has already left the welcome page and has no visible skip button, so a
    // fresh one is needed.
    QPointer<OnboardingScreen> again = open();
    QTest::mouseClick(again->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/auth"; }));
    // Skipping marks the onboarding as complete but writes no shop data, as the next check shows.
    EXPECT_EQ(fake->prefs["onboarding_complete"], true);
    EXPECT_FALSE(fake->prefs.contains("shop_name"));
}

TEST_F(OnboardingTest, AWrongFormShowsItsErrorsAndAFailedWriteKeepsThePage) {
    QPointer<OnboardingScreen> s = open();
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    // Three of the four values are wrong: a blank shop name, a phone of eight digits and an e-mail
    // without an at sign. The owner's name is good, so its error label has to stay hidden.
    fill(s, {QStringLiteral(" "), QStringLiteral("Hoa"), QStringLiteral("09012345"), QStringLiteral("hoa")});
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    EXPECT_EQ(s->fieldError(OnboardingScreen::ShopName)->text(), "Vui lòng nhập tên quán");
    EXPECT_TRUE(s->fieldError(OnboardingScreen::ShopName)->isVisible());
    EXPECT_FALSE(s->fieldError(OnboardingScreen::OwnerName)->isVisible());
    EXPECT_EQ(s->fieldError(OnboardingScreen::Phone)->text(), "Số điện thoại không hợp lệ");
    EXPECT_EQ(s->fieldError(OnboardingScreen::Email)->text(), "Email không hợp lệ");
    testsupport::saveScreenshot(root.get(), QStringLiteral("onboarding_form_errors"));
    // The checks stop the submission before either the registration request or the preference
    // write.
    EXPECT_EQ(settings.server.requests.size(), 0);
    EXPECT_FALSE(fake->prefs.contains("shop_name"));

    fill(s, {QStringLiteral("Quán Hoa"), QStringLiteral("Hoa"), QStringLiteral("0901234567"), QStringLiteral("hoa@quan.vn")});
    // The form is now valid, so the failing write is the one thing left that can stop the
    // submission.
    fake->prefsWriteFails = true;
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->isSubmitting(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(root.get()), "Có lỗi, vui lòng thử lại");
    // The user stays on the form with the button enabled again, so the same entries can be sent
    // once more.
    EXPECT_EQ(s->page(), 1);
    EXPECT_FALSE(s->isFinished());
    EXPECT_TRUE(s->mainButton()->isEnabled());
}

TEST_F(OnboardingTest, WithoutEmailNoRecoveryEmailNoWelcomeMailAndStillTheSuccessPage) {
    QPointer<OnboardingScreen> s = open();
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    // The blanks around the shop name are there to be trimmed before storing. The null fourth
    // value leaves the e-mail empty while the city after it is still filled.
    fill(s, {QStringLiteral(" Quán Hoa "), QStringLiteral("Hoa"), QStringLiteral("0901234567"), QString(),
             QStringLiteral("Huế")});
    QTest::mouseClick(s->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->isFinished(); }));
    EXPECT_EQ(s->page(), 2);
    EXPECT_FALSE(s->bottomBar()->isVisible());
    EXPECT_EQ(fake->prefs["shop_name"], "Quán Hoa");
    // A missing e-mail is stored as an empty shop_email, whereas recovery_email is not written at
    // all.
    EXPECT_EQ(fake->prefs["shop_email"], "");
    EXPECT_FALSE(fake->prefs.contains("recovery_email"));
    EXPECT_TRUE(welcomeMails.isEmpty());
    // The stand-in back end refused the registration; the wizard goes on all the same.
    ASSERT_EQ(settings.server.requests.size(), 1);
    // FakeSettings answers 404 to paths other than app_settings, which is how this call comes to
    // be refused.
    EXPECT_EQ(settings.server.requests.first().path, "/rest/v1/rpc/register_shop");
    QTest::mouseClick(s->enterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/auth"; }));
}

TEST_F(OnboardingTest, RegisterShopWithoutAClientAnswersFalse) {
    // Drops the client that the fixture's start-up made. The call must then answer false by
    // itself, without sending a request.
    app::SupabaseService::resetForTests();
    EXPECT_FALSE(testsupport::runSync(app::SupabaseService::registerShop(
        QStringLiteral("Huế"), QString(), QStringLiteral("Hoa"), QStringLiteral("0901234567"), QStringLiteral("Quán"))));
    EXPECT_EQ(settings.server.requests.size(), 0);
}

} // namespace
