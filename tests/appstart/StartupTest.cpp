// The application started the way the host starts it, offscreen, with a back end and a font source that never
// answer.
#include "support/HttpRecorder.h"

#include "core/providers/SessionProvider.h"
#include "core/services/SupabaseService.h"
#include "main/AppEntry.h"
#include "shared/widgets/PlaceholderScreen.h"
#include "main/VelicoPOSApp.h"
#include "main/shell/MainShell.h"
#include "screens/SplashScreen.h"
#include "screens/auth/AuthScreen.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WheelGuard.h"
#include "screens/onboarding/OnboardingScreen.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QScrollerProperties>
#include <gtest/gtest.h>

using namespace app;
using testsupport::HttpRecorder;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

// One silent back end and one silent font source for the whole program: the shared client is made once.
HttpRecorder &silentServer() {
    // Built on the first call and deliberately never deleted, so the address stays valid for the
    // shared client, which outlives each single test.
    static HttpRecorder *server = [] {
        auto *s = new HttpRecorder;
        s->onRequest = [](const testsupport::Recorded &) { return Reply{.hold = true}; };
        return s;
    }();
    return *server;
}

// Every start of the application in this program, in any order of the tests, meets the silent server: the first
// start makes the shared client.
class SilentNetwork : public ::testing::Environment {
public:
    // googletest runs global environments before the first test, whatever the filter or shuffle
    // order. The variables are therefore in place before any call to startApplication.
    void SetUp() override {
        const QByteArray silent = silentServer().url().toString().toUtf8();
        qputenv("VELICO_BACKEND_URL", silent);
        qputenv("VELICO_FONT_URL", silent + "/fonts");
    }
};
// The initialiser runs before main, which is what registers the environment. googletest takes
// ownership of the object, so nothing here deletes it; the constant exists only to make the call
// happen.
[[maybe_unused]] ::testing::Environment *const kSilentNetwork = ::testing::AddGlobalTestEnvironment(new SilentNetwork);

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The timings are shared by the whole program and reached by reference, so they must be
        // shortened before startApplication runs.
        SplashScreen::timings() = {8, 42, 28, 220};  // a tenth of the real waits
        view = std::make_unique<QWidget>();
        view->resize(1024, 700);
    }
    // The view goes first, while env is still alive, since members are destroyed only after
    // TearDown. Then the timings return to their defaults, so that a later test does not inherit
    // the short waits.
    void TearDown() override {
        view.reset();
        SplashScreen::timings() = {};
    }

    // Starts the application inside the view and finds its root widget among the view's
    // descendants. The status check does not stop the test, and the result is null when no root
    // was made, so a caller has to check the pointer before using it.
    platform::ui::Navigator *startAndShow() {
        EXPECT_EQ(startApplication(view.get(), 0, nullptr), 0);
        view->show();
        auto *root = view->findChild<VelicoPOSApp *>();
        return root ? root->navigator() : nullptr;
    }
    QString shownText(platform::ui::Navigator *nav) const {
        auto *page = qobject_cast<PlaceholderScreen *>(nav->currentRoute());
        return page ? page->text() : QString();
    }

    // Declared before fake and view: fake is initialised from env, and members are destroyed in
    // reverse order, so env outlives both.
    testsupport::AppEnvironment env{{.instantMotion = true}};  // the application makes its own client
    testsupport::FakePlugins *fake = &env.fake();
    std::unique_ptr<QWidget> view;
};

} // namespace

TEST_F(StartupTest, WithoutAStoredUserTheLoginRouteShowsWhileTheNetworkIsSilent) {
    platform::ui::Navigator *nav = startAndShow();
    ASSERT_NE(nav, nullptr);
    // No event loop has run since the start, so the first route is still current; the waitUntil
    // below gives the splash time to move on.
    EXPECT_EQ(nav->currentName(), "/");
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/auth"; }));
    EXPECT_NE(qobject_cast<AuthScreen *>(nav->currentRoute()), nullptr);
    // A depth of one shows that the login route replaced the first route instead of being stacked
    // on top of it.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(view->window()->windowTitle(), "Velico POS");
    // A default-constructed QLocale takes the process-wide default locale, so this checks what the
    // start left in force for the whole program.
    EXPECT_EQ(QLocale().name(), "vi_VN");
    EXPECT_TRUE(SupabaseService::isInitialized());
    EXPECT_FALSE(env.container().read(sessionProvider).has_value());
    testsupport::saveScreenshot(view.get(), QStringLiteral("appstart_auth"));
}

TEST_F(StartupTest, AStoredSessionIsInstalledAndTheShellRouteShows) {
    // The stored values must be in place before the start, which reads them. No store is among
    // them, hence the empty storeId expected below.
    fake->prefs = {{"auth_user_id", "u-1"}, {"auth_user_name", "Lan"}, {"auth_role", "cashier"},
                   {"auth_access_token", "token-1"}};
    platform::ui::Navigator *nav = startAndShow();
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/home"; }));
    EXPECT_TRUE(qobject_cast<MainShell *>(nav->currentRoute()));
    const std::optional<SessionData> session = env.container().read(sessionProvider);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->userName, "Lan");
    EXPECT_FALSE(session->storeId.has_value());  // the shell opens without a store too
    testsupport::saveScreenshot(view.get(), QStringLiteral("appstart_home"));
}

TEST_F(StartupTest, EveryRouteOpensByNameIncludingOnboarding) {
    platform::ui::Navigator *nav = startAndShow();
    // Wait until the splash has finished its own navigation; otherwise its change to /auth could
    // land on top of the routes pushed below.
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/auth"; }));
    for (const QString &name : VelicoPOSApp::routeNames()) EXPECT_TRUE(nav->hasRoute(name)) << name.toStdString();
    nav->pushNamed(QStringLiteral("/onboarding"));
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/onboarding"; }));
    EXPECT_TRUE(qobject_cast<OnboardingScreen *>(nav->currentRoute()));
    nav->pushNamed(QStringLiteral("/store_picker"));
    ASSERT_TRUE(waitUntil([&] { return nav->currentName() == "/store_picker"; }));
}

TEST_F(StartupTest, TheClientIsInitialisedOnceAndScrollingClampsAtTheEnds) {
    startAndShow();
    platform::backend::BackendClient *first = SupabaseService::client();
    ASSERT_NE(first, nullptr);
    // The start has already initialised the service, so this is a repeated call. It must leave the
    // same client object in place, because a pointer taken earlier, such as first, would otherwise
    // no longer be the one in use.
    testsupport::runSync(SupabaseService::initialize());
    EXPECT_EQ(SupabaseService::client(), first);
    EXPECT_EQ(first->projectUrl(), silentServer().url());

    // A fresh QScrollerProperties copies the application-wide defaults, so reading it shows what
    // the start installed without needing a scrolling widget.
    const QScrollerProperties props;
    using P = QScrollerProperties;
    EXPECT_EQ(props.scrollMetric(P::VerticalOvershootPolicy).value<P::OvershootPolicy>(), P::OvershootAlwaysOff);
    EXPECT_EQ(props.scrollMetric(P::HorizontalOvershootPolicy).value<P::OvershootPolicy>(), P::OvershootAlwaysOff);
    EXPECT_EQ(props.scrollMetric(P::OvershootDragDistanceFactor).toDouble(), 0.0);
}

// Runs without the fixture and never shows the view: the translations and the wheel guard are
// installed for the whole application by the start itself.
TEST(VietnameseQtTexts, StandardButtonsSpeakVietnamese) {
    QWidget view;
    startApplication(&view, 0, nullptr);
    // Qt looks a text up by context and exact source text, including the ampersand. "Cancel" is
    // therefore translated under QPlatformTheme but comes back unchanged under "Other".
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Huỷ");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "Có");
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), "Dán");
    EXPECT_EQ(QCoreApplication::translate("Other", "Cancel"), "Cancel");
    // The wheel over a drop-down scrolls the page unless it was clicked or focused (the ui tests show how).
    EXPECT_TRUE(platform::ui::WheelGuard::isInstalled());
}
