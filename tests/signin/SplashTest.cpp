// The splash: where it leads from the stored session, the deterministic particle field, and its picture.
#include "ScreensFixture.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "screens/SplashParticles.h"
#include "screens/auth/AuthScreen.h"
#include "support/Screenshot.h"

#include <cmath>

using platform::state::ProviderContainer;
using testsupport::waitUntil;

namespace {
class Splash : public screentest::ScreensFixture {};
} // namespace

TEST_F(Splash, NoStoredUserLeadsToLogin) {
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    EXPECT_FALSE(ProviderContainer::instance().read(app::sessionProvider).has_value());
    // With nobody stored there is no session to expire, so the login page opens without a message.
    EXPECT_TRUE(page<app::AuthScreen>()->errorText().isEmpty());
}

TEST_F(Splash, AStoredUserWithoutStoreGoesHomeWithTheToken) {
    // There is no auth_store_id here: the user and the token are enough for "/home", and the
    // session then has no store.
    fake->prefs = {{"auth_user_id", "u1"}, {"auth_user_name", "An"}, {"auth_access_token", "tok-1"}};
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    const auto s = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->userId, QStringLiteral("u1"));
    EXPECT_FALSE(s->storeId.has_value());
    EXPECT_FALSE(ProviderContainer::instance().read(app::hasStoreProvider));
    EXPECT_EQ(client->accessToken(), QStringLiteral("tok-1"));
}

TEST_F(Splash, ASessionWithoutTokenMustSignInAgain) {
    // User and store are present but auth_access_token is missing. The splash must drop the stored
    // user and say why, while nav_slots_v2 is not part of the session and has to survive.
    fake->prefs = {{"auth_user_id", "u1"}, {"auth_store_id", "s1"}, {"nav_slots_v2", "0,1,2,11"}};
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    EXPECT_EQ(page<app::AuthScreen>()->errorText(), app::UserAuthService::kSessionExpiredMessage);
    EXPECT_FALSE(fake->prefs.contains("auth_user_id"));
    EXPECT_TRUE(fake->prefs.contains("nav_slots_v2"));
}

TEST_F(Splash, ATakenDownSplashDoesNotNavigate) {
    // The fourth wait of 200 ms leaves time to replace the splash before it would move on by
    // itself. The 400 ms of settling below outlast all four waits (203 ms), so a late navigation
    // would show.
    app::SplashScreen::timings() = {1, 1, 1, 200};
    start();
    // The first route must be there before it can be replaced.
    ASSERT_TRUE(waitUntil([&] { return nav()->currentRoute() != nullptr; }));
    nav()->pushReplacementNamed(QStringLiteral("/onboarding"));
    testsupport::settle(400);
    EXPECT_TRUE(at("/onboarding")) << nav()->currentName().toStdString() << " " << nav()->depth();
}

TEST_F(Splash, ParticlesAreTheSameOnEveryStart) {
    // Two separate calls have to agree exactly, at several moments of the cycle, so the field may
    // not depend on a changing seed.
    const auto a = app::SplashParticles::make();
    const auto b = app::SplashParticles::make();
    ASSERT_EQ(a.size(), 18);
    const QSizeF size(400, 800);
    for (int i = 0; i < a.size(); ++i) {
        for (double t : {0.0, 0.37, 0.99}) {
            EXPECT_EQ(app::SplashParticles::centre(a[i], t, size), app::SplashParticles::centre(b[i], t, size));
            EXPECT_DOUBLE_EQ(app::SplashParticles::opacity(a[i], t), app::SplashParticles::opacity(b[i], t));
        }
        EXPECT_GE(a[i].radius, 1.0);
        EXPECT_LT(a[i].radius, 4.0);
        EXPECT_GE(a[i].speed, 0.1);
        EXPECT_LT(a[i].speed, 0.4);
    }
    // drifting up wraps to the bottom, never below zero
    const app::SplashParticle p{0.5, 0.05, 2, 0.3, 0};
    // The particle starts at 0.05 of the height and rises by 0.3, which gives -0.25; wrapping adds
    // 1, so it is at 0.75 of 800, or 600.
    EXPECT_NEAR(app::SplashParticles::centre(p, 1.0, size).y(), 0.75 * 800, 1e-9);
    EXPECT_NEAR(app::SplashParticles::opacity(p, 0), 0.175, 1e-12);
}

TEST_F(Splash, Picture) {
    // The last wait of a minute keeps this splash, which stands outside any navigator, from trying
    // to leave while it is drawn. The steps are started by hand, and as env switches animations
    // off, each value checked below is already the final one.
    app::SplashScreen::timings() = {1, 1, 1, 60000};
    app::SplashScreen splash;
    splash.resize(420, 860);
    splash.startLogo();
    splash.startTextAndBar();
    splash.startTag();
    EXPECT_DOUBLE_EQ(splash.logoOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(splash.barProgress(), 1.0);
    EXPECT_DOUBLE_EQ(splash.textSlide(), 0.0);
    EXPECT_DOUBLE_EQ(splash.glowRadius(), 88.0);
    splash.show();
    testsupport::saveScreenshot(&splash, QStringLiteral("signin_splash"));
}
