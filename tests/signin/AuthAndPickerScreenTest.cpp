// The login screen's own behaviour (confirmation check, shared eye button, tabs, busy button) and the store
// picker's badges, greeting and sheets, without a reachable back end.
#include "ScreensFixture.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "main/SessionExpiry.h"
#include "screens/auth/AuthScreen.h"
#include "shared/widgets/AuthWidgets.h"
#include "screens/store_picker/StorePickerScreen.h"
#include "screens/store_picker/StoreSheets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::state::ProviderContainer;
using testsupport::waitUntil;

namespace {

// Runs the sign-in screens inside a started app, drives them through their own widgets and reads
// back messages, busy state and the navigator. What start() leads to depends on the preferences:
// left alone, the login opens; with a stored user, store and token, the home page does. Calls
// finish later, so a test waits for isBusy to clear before it reads the message, while a refusal
// made by the screen itself can be read straight after the click. No back end answers, so a call
// that passes the checks ends in the connection message.
class Screens : public screentest::ScreensFixture {
protected:
    app::AuthScreen *openAuth() {
        start();
        EXPECT_TRUE(waitUntil([&] { return at("/auth"); }));
        return page<app::AuthScreen>();
    }
};

} // namespace

TEST_F(Screens, RegistrationChecksTheConfirmationOnly) {
    app::AuthScreen *auth = openAuth();
    auth->selectTab(app::AuthScreen::Register);
    auth->registerPassword()->edit()->setText(QStringLiteral("abc123"));
    // The trailing space makes the two differ, so the comparison is exact. Name and phone are
    // still empty, yet the confirmation message is the one that shows, so this check comes before
    // the service's.
    auth->registerConfirm()->edit()->setText(QStringLiteral("abc123 "));
    QTest::mouseClick(auth->registerButton(), Qt::LeftButton);
    EXPECT_EQ(auth->errorText(), QStringLiteral("Mật khẩu xác nhận không khớp."));
    EXPECT_FALSE(auth->isBusy());  // nothing was sent

    // matching passwords go to the service, whose checks answer
    auth->registerConfirm()->edit()->setText(QStringLiteral("abc123"));
    // "0123" normalises to "+84123", six characters and too short. The name is empty as well, so
    // the phone check answers before the name check.
    auth->registerPhone()->edit()->setText(QStringLiteral("0123"));
    QTest::mouseClick(auth->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !auth->isBusy(); }));
    EXPECT_EQ(auth->errorText(), QStringLiteral("Số điện thoại không hợp lệ."));

    // switching tabs clears the message and keeps what was typed
    auth->selectTab(app::AuthScreen::Login);
    EXPECT_TRUE(auth->errorText().isEmpty());
    auth->selectTab(app::AuthScreen::Register);
    EXPECT_EQ(auth->registerPhone()->text(), QStringLiteral("0123"));
}

TEST_F(Screens, OneEyeButtonShowsEveryPassword) {
    app::AuthScreen *auth = openAuth();
    for (auto *f : {auth->loginPassword(), auth->registerPassword(), auth->registerConfirm()})
        EXPECT_EQ(f->edit()->echoMode(), QLineEdit::Password);
    // Shown from the login field and hidden again from the confirmation field: the three share one
    // state, which also outlasts the tab change.
    auth->loginPassword()->findChild<QAction *>(QStringLiteral("eyeButton"))->trigger();
    auth->selectTab(app::AuthScreen::Register);
    EXPECT_TRUE(auth->passwordsShown());
    for (auto *f : {auth->loginPassword(), auth->registerPassword(), auth->registerConfirm()})
        EXPECT_EQ(f->edit()->echoMode(), QLineEdit::Normal);
    auth->registerConfirm()->findChild<QAction *>(QStringLiteral("eyeButton"))->trigger();
    EXPECT_EQ(auth->registerPassword()->edit()->echoMode(), QLineEdit::Password);
}

TEST_F(Screens, TheButtonIsDisabledWhileACallRuns) {
    app::AuthScreen *auth = openAuth();
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    // Read without waiting, so the click handler has to set busy before it returns.
    EXPECT_TRUE(auth->isBusy());
    EXPECT_FALSE(auth->loginButton()->isEnabled());
    EXPECT_TRUE(auth->loginButton()->text().isEmpty());  // the ring instead of the label
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);  // no second call
    ASSERT_TRUE(waitUntil([&] { return !auth->isBusy(); }));
    EXPECT_EQ(auth->errorText(), QStringLiteral("Không kết nối được server."));
    EXPECT_EQ(auth->loginButton()->text(), QStringLiteral("Đăng nhập"));
}

TEST_F(Screens, StoreCardBadges) {
    struct Case {
        const char *role, *text;
        QRgb color;
    };
    // The six known roles match by exact lower-case text. Other text, "Owner" with a capital
    // included, is shown as it stands, in white at alpha 0x8A, which is 138 of 255 or about 54 %.
    const Case cases[] = {{"owner", "Chủ quán", 0xFFFFB347}, {"manager", "Quản lý", 0xFF4F9EFF},
                          {"cashier", "Thu ngân", 0xFF2DD4BF}, {"waiter", "Phục vụ", 0xFFA78BFA},
                          {"kitchen", "Bếp", 0xFFFF6B6B},      {"stock", "Kho", 0xFF86EFAC},
                          {"Pha chế", "Pha chế", 0x8AFFFFFF},  {"Owner", "Owner", 0x8AFFFFFF}};
    for (const auto &c : cases) {
        const QString role = QString::fromUtf8(c.role);
        EXPECT_EQ(app::StoreCard::badgeText(role), QString::fromUtf8(c.text)) << c.role;
        // rgba() keeps the alpha byte that the fallback colour depends on; rgb() would report it
        // as opaque.
        EXPECT_EQ(app::StoreCard::badgeColor(role).rgba(), c.color) << c.role;
    }
}

TEST_F(Screens, PickerGreetingListAndSheetChecks) {
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    const QList<app::StoreMembership> stores = {{"s1", "Quán Một", "VL-AAAA", "owner", true},
                                                {"s2", "Quán Hai", "VL-BBBB", "Pha chế", false}};
    nav()->pushReplacementNamed(QStringLiteral("/store_picker"), app::StorePickerArgs{stores, "u1", "An"});
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    auto *picker = page<app::StorePickerScreen>();
    // "An" was passed in the picker's arguments and still does not show: the greeting takes the
    // name from the session.
    EXPECT_EQ(picker->greeting(), QStringLiteral("Xin chào, !"));  // no session
    ASSERT_EQ(picker->cards().size(), 2);
    EXPECT_EQ(picker->cards()[1]->findChild<QLabel *>(QStringLiteral("roleBadge"))->text(), QStringLiteral("Pha chế"));

    app::SessionData s;
    s.userId = QStringLiteral("u1");
    s.userName = QStringLiteral("An");
    ProviderContainer::instance().notifier(app::sessionProvider).setSession(s);
    EXPECT_EQ(picker->greeting(), QStringLiteral("Xin chào, An!"));

    // the create sheet refuses an empty name without a call
    picker->openCreateSheet();
    app::StoreSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<app::StoreSheet *>()) != nullptr; }));
    sheet->field()->setText(QStringLiteral("  "));
    sheet->submit();
    // No full stop at the end, unlike the service's message for the same mistake, so this text
    // comes from the sheet's own check.
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Vui lòng nhập tên quán"));
    EXPECT_FALSE(sheet->isBusy());
    // a failed call keeps the sheet open with the message under the field
    sheet->field()->setText(QStringLiteral("Quán Ba"));
    sheet->submit();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Không kết nối được server."));
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Quán Ba"));
    // Accepts either way of showing the sheet: within the picker's route, or as a second route
    // above it.
    EXPECT_TRUE(at("/store_picker") || nav()->depth() == 2);
}

TEST_F(Screens, ARefusedTokenOpensTheLoginOverThePagesOnce) {
    fake->prefs = {{"auth_user_id", "u1"}, {"auth_store_id", "s1"}, {"auth_access_token", "tok"},
                   {"auth_role", "owner"}, {"nav_slots_v2", "0,1,2,11"}, {"device_id", "d-1"}};
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    QWidget *home = nav()->currentRoute();
    app::SessionExpiry expiry(nav());
    int signedOut = 0;
    QObject::connect(&expiry, &app::SessionExpiry::signedOut, [&] { ++signedOut; });
    // Two refusals with no wait between them must open one login. A second login would make the
    // depth 3 instead of 2.
    expiry.tokenRejected(QStringLiteral("PGRST303"));
    expiry.tokenRejected(QStringLiteral("PGRST303"));
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    EXPECT_EQ(nav()->depth(), 2);  // the page below stays as it was
    EXPECT_EQ(nav()->routeNames().front(), QStringLiteral("/home"));
    EXPECT_EQ(nav()->currentRoute() != home, true);
    EXPECT_FALSE(nav()->maybePop());  // it cannot be dismissed
    EXPECT_EQ(page<app::AuthScreen>()->errorText(), app::UserAuthService::kSessionExpiredMessage);
    // Unlike logout, which also drops device_id, an expired session loses the four keys listed
    // here while device_id and nav_slots_v2 stay.
    for (const char *gone : {"auth_user_id", "auth_store_id", "auth_access_token", "auth_role"})
        EXPECT_FALSE(fake->prefs.contains(gone)) << gone;
    EXPECT_EQ(fake->prefs["nav_slots_v2"], "0,1,2,11");
    EXPECT_EQ(fake->prefs["device_id"], "d-1");
    EXPECT_EQ(client->accessToken(), QStringLiteral("anon"));
    // on the login screen, whatever is typed stays
    page<app::AuthScreen>()->loginPhone()->edit()->setText(QStringLiteral("0901"));
    expiry.tokenRejected(QStringLiteral("PGRST303"));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // second login time to appear.
    testsupport::settle(50);
    EXPECT_EQ(page<app::AuthScreen>()->loginPhone()->text(), QStringLiteral("0901"));
    // Three refusals give one signal: the second follows directly on the first, and the third
    // comes while the login is already open.
    EXPECT_EQ(signedOut, 1);
}
