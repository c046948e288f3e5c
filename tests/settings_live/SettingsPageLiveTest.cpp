// The settings page on the real back end: the quick-PIN tile for owners and managers, the app-PIN switch, the
// recovery e-mail, the shop name and logout.
#include "SettingsLiveFixture.h"

#include "core/providers/PinEnabledProvider.h"
#include "core/providers/RecoveryEmailProvider.h"
#include "core/providers/SharedCells.h"
#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "main/shell/StoreConfigWatch.h"
#include "modules/settings/screens/SettingsScreen.h"
#include "modules/settings/security/SecuritySection.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "screens/pin/PinLockScreen.h"
#include "shared/widgets/ToggleSwitch.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/WidgetProbe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace settingslive;
using testsupport::waitUntil;

namespace {

// Drives the settings page through its tiles, sheets and dialogs, and compares what the person
// sees with what the database holds. Tests that use the page call open() first: it fills the fake
// preferences with a stored sign-in, sets the matching session, starts the navigator at the page
// and keeps the page in screen. Saves and reads run asynchronously from there, so a test waits for
// each effect before it relies on it. The quick-PIN visibility test needs only a session and
// builds its tiles without the page.
class SettingsPageLive : public SettingsLive {
protected:
    SettingsPageLive() : SettingsLive({.instantMotion = true, .startService = true}) {}
    void SetUp() override {
        store = newStore(QStringLiteral("Quán Cài Đặt"));
        actAs(w.aliceToken, store);
    }
    // Signs `userId` in on this device with `role` in the test's store, then opens the page.
    void open(const QString &userId, const QString &phone, const QString &role, bool owner) {
        // The stored sign-in here and the SessionData below describe the same person and store; a
        // change to one belongs in the other too.
        auto &prefs = env.fake().prefs;
        prefs["auth_user_id"] = userId.toStdString();
        prefs["auth_user_phone"] = phone.toStdString();
        prefs["auth_user_name"] = "Alice";
        prefs["auth_store_id"] = store.toStdString();
        prefs["auth_store_name"] = "Quán Cài Đặt";
        prefs["auth_store_code"] = "VL-CAIDAT";
        prefs["auth_role"] = role.toStdString();
        prefs["auth_is_owner"] = owner;
        prefs[app::UserAuthService::kAccessTokenKey.toStdString()] = "đã lưu";
        // The values above went into the fake directly and not through Prefs, so Prefs is reset
        // after them and before anything reads the sign-in.
        platform::Prefs::resetForTests();
        app::SessionData s;
        s.userId = userId;
        s.phone = phone;
        s.userName = QStringLiteral("Alice");
        s.storeId = store;
        s.storeName = QStringLiteral("Quán Cài Đặt");
        s.storeCode = QStringLiteral("VL-CAIDAT");
        s.role = role;
        s.isOwner = owner;
        // The session has to be in place before the route builds the page, so that the tiles find
        // a signed-in person on their first read.
        env.container().notifier(app::sessionProvider).setSession(s);
        window.nav->addRoute(QStringLiteral("/home"), [](const auto &) { return new app::settings::SettingsScreen; });
        // Logout only needs a route to land on, so an empty widget is enough here.
        window.nav->addRoute(QStringLiteral("/auth"), [](const auto &) { return new QWidget; });
        window.nav->start(QStringLiteral("/home"));
        window.show();
        // The page belongs to the navigator window; screen is a borrowed pointer and must not be
        // deleted by a test.
        screen = window.findChild<app::settings::SettingsScreen *>();
    }
    // Reads one setting of the test's store past the app. A stored NULL comes back as "<null>", so
    // it can't be mistaken for an empty text.
    QString setting(const QString &key) {
        return be->scalar(QStringLiteral("SELECT coalesce(value, '<null>') FROM public.app_settings"
                                         " WHERE store_id = $1 AND key = $2"),
                          {store, key});
    }
    QString snack() { return platform::ui::Snack::currentText(&window); }

    QString store;
    // As a member of the derived class the window is built after env and destroyed before it, so
    // the page's widgets never outlive the environment they read from.
    testsupport::NavigatorWindow window{{420, 1600}};
    app::settings::SettingsScreen *screen = nullptr;
};

TEST_F(SettingsPageLive, QuickPinTileOnlyForOwnersAndManagers) {
    struct Case {
        QString role;
        bool owner;
        bool shown;
    };
    // The role is free text: "Quản lý ca" counts as a manager though it is more than the bare word
    // for one. The last case shows that the owner flag wins over a role that would hide the tile.
    for (const Case &c : {Case{QStringLiteral("waiter"), false, false}, Case{QStringLiteral("Quản lý ca"), false, true},
                          Case{QStringLiteral("waiter"), true, true}}) {
        app::SessionData s;
        s.userId = w.alice;
        s.storeId = store;
        s.role = c.role;
        s.isOwner = c.owner;
        env.container().notifier(app::sessionProvider).setSession(s);
        // A new tile for each case, built after the session is set, so the check reads what a tile
        // decides for the session it finds.
        app::settings::QuickPinTile tile;
        EXPECT_EQ(!tile.isHidden(), c.shown) << c.role.toStdString();
    }
}

TEST_F(SettingsPageLive, SavingAQuickPinUpdatesTheTile) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    auto *tile = testsupport::shownChild<app::settings::QuickPinTile>(screen, QString());
    ASSERT_TRUE(tile);
    // The PIN sits on alice's account and not on the new store, so one left from an earlier run
    // would survive. Emptied here, the value read at the end can only come from this save.
    be->exec(QStringLiteral("UPDATE public.user_accounts SET quick_pin = NULL WHERE id = '") + w.alice + QLatin1Char('\''));
    emit tile->tile()->tapped();
    app::settings::QuickPinSheet *sheet = nullptr;
    // The sheet opens asynchronously. The condition also stores the pointer it finds, which is how
    // sheet is set for the lines below.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<app::settings::QuickPinSheet *>()) != nullptr; }));
    sheet->pinField()->setText(QStringLiteral("2468"));
    sheet->confirmField()->setText(QStringLiteral("2468"));
    sheet->_save();
    // isSet turning true shows that the tile learnt of the save by itself; the test does not
    // refresh anything.
    ASSERT_TRUE(waitUntil([&] { return tile->isSet(); }));
    EXPECT_EQ(tile->tile()->subtitle(), QStringLiteral("Đã thiết lập — Nhấp để thay đổi"));
    EXPECT_EQ(snack(), QStringLiteral("✅ Đã lưu mã PIN duyệt nhanh thành công!"));
    // Only checked for being filled, so the test does not depend on the form in which the PIN is
    // stored.
    EXPECT_FALSE(be->scalar(QStringLiteral("SELECT quick_pin FROM public.user_accounts WHERE id = $1"), {w.alice}).isEmpty());
}

TEST_F(SettingsPageLive, PinSwitchFollowsWhatIsStored) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    auto *pin = testsupport::shownChild<app::settings::PinToggleTile>(screen, QString());
    ASSERT_TRUE(pin);
    // On: the PIN screen; closed without a PIN, the switch stays off.
    pin->toggle()->click();
    app::PinLockScreen *lock = nullptr;
    // With no PIN stored, the click opens the PIN screen instead of switching anything on, so the
    // switch must still read off while that screen is up.
    ASSERT_TRUE(waitUntil([&] { return (lock = window.findChild<app::PinLockScreen *>()) != nullptr; }));
    EXPECT_FALSE(pin->toggle()->isChecked());
    platform::ui::closeSheet(lock);
    // Closing the screen may set off another read. The switch is checked only once the provider
    // holds an answer, so "off" is the stored state and not a passing one.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::pinEnabledProvider); }));
    EXPECT_FALSE(pin->toggle()->isChecked());
    EXPECT_FALSE(pin->changeEntry()->isVisible());

    // Stored on: the switch and "Đổi mã PIN"; off writes "false" and says so.
    be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'pin_enabled', 'true')"
                             " RETURNING id"),
              {store});
    // The row was written by SQL behind the app, so the provider is told to read again before the
    // switch can follow.
    env.container().invalidate(app::pinEnabledProvider);
    ASSERT_TRUE(waitUntil([&] { return pin->toggle()->isChecked(); }));
    EXPECT_TRUE(pin->changeEntry()->isVisible());
    pin->toggle()->click();
    // Switching off keeps the row and writes the word "false". The row and the switch get a wait
    // each, since one may change before the other.
    ASSERT_TRUE(waitUntil([&] { return setting(QStringLiteral("pin_enabled")) == QStringLiteral("false"); }));
    ASSERT_TRUE(waitUntil([&] { return !pin->toggle()->isChecked(); }));
    EXPECT_EQ(snack(), QStringLiteral("🔓 Đã tắt khoá PIN"));
}

// The e-mail offered right after a PIN is set shows on the page's tile at once.
TEST_F(SettingsPageLive, TheRecoveryEmailSavedAfterSettingAPinShowsOnItsTileAtOnce) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    auto *pin = testsupport::shownChild<app::settings::PinToggleTile>(screen, QString());
    auto *email = testsupport::shownChild<app::settings::RecoveryEmailTile>(screen, QString());
    ASSERT_TRUE(pin && email);
    // Until the address has been read, the tile's text would say nothing about what is stored.
    // Loaded and still "Chưa đặt" means there really is none.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::recoveryEmailProvider); }));
    EXPECT_EQ(email->tile()->subtitle(), QStringLiteral("Chưa đặt — Nhấn để thêm"));

    pin->toggle()->click();
    app::PinLockScreen *lock = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (lock = window.findChild<app::PinLockScreen *>()) != nullptr; }));
    // Shortens the pause the PIN screen makes after a full entry, so that the test does not sit
    // through it twice.
    lock->handleDelayMs = 1;
    // The PIN is typed twice, once to choose it and once to confirm it, and the fourth digit
    // completes an entry without a further key. After the first round the test waits for step 1
    // with no digits left; keys pressed sooner would meet the first entry still on the screen.
    for (int round = 0; round < 2; ++round) {
        for (const QChar c : QStringLiteral("1357")) lock->pressKey(QString(c));
        if (round == 0) { ASSERT_TRUE(waitUntil([&] { return lock->step() == 1 && lock->digits().isEmpty(); })); }
    }
    QLineEdit *field = nullptr;
    // This prompt and the tile's own dialog both name their field "recoveryEmailField", but their
    // buttons differ: "saveRecoveryEmail" here, "recoveryEmailSave" in the dialog. Mixing the two
    // up finds no button.
    ASSERT_TRUE(waitUntil([&] {
        return (field = testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField"))) != nullptr;
    }));
    field->setText(QStringLiteral(" chu@quan.vn "));
    testsupport::newestVisible<QPushButton>(&window, QStringLiteral("saveRecoveryEmail"))->click();
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("✅ Email khôi phục đã lưu"); }));
    // Typed with a space at each end, stored without them.
    EXPECT_EQ(setting(QStringLiteral("recovery_email")), QStringLiteral("chu@quan.vn"));
    // Nothing here invalidates the provider or opens the page again: the save made in the prompt
    // has to reach the tile that was already showing.
    ASSERT_TRUE(waitUntil([&] { return email->tile()->subtitle() == QStringLiteral("chu@quan.vn"); }));
    EXPECT_EQ(email->address(), QStringLiteral("chu@quan.vn"));
    ASSERT_TRUE(waitUntil([&] { return pin->toggle()->isChecked(); }));
    testsupport::saveScreenshot(&window, QStringLiteral("settings_recovery_email_after_pin"));
}

TEST_F(SettingsPageLive, RecoveryEmailTrimmedCheckedAndCleared) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    auto *email = testsupport::shownChild<app::settings::RecoveryEmailTile>(screen, QString());
    ASSERT_TRUE(email);
    // Opens the tile's dialog, types the text and presses save, then returns without waiting for
    // the outcome. Each caller waits for what it expects: a row, a snack or the error label.
    const auto enter = [&](const QString &text) {
        emit email->tile()->tapped();
        QLineEdit *field = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (field = testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField"))) != nullptr; }));
        field->setText(text);
        testsupport::newestVisible<QPushButton>(&window, QStringLiteral("recoveryEmailSave"))->click();
    };
    enter(QStringLiteral("  lan@quan.vn  "));
    ASSERT_TRUE(waitUntil([&] { return setting(QStringLiteral("recovery_email")) == QStringLiteral("lan@quan.vn"); }));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("✅ Email khôi phục: lan@quan.vn"); }));
    EXPECT_EQ(email->address(), QStringLiteral("lan@quan.vn"));

    enter(QStringLiteral("lan.quan.vn")); // no "@": the dialog stays and says why, nothing written
    ASSERT_TRUE(waitUntil([&] {
        QLabel *error = testsupport::newestVisible<QLabel>(&window, QStringLiteral("recoveryEmailError"));
        return error && error->text() == QStringLiteral("Email không hợp lệ");
    }));
    testsupport::saveScreenshot(&window, QStringLiteral("settings_recovery_email_invalid"));
    EXPECT_TRUE(testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField")));
    // The refused text must leave the earlier address in place, neither overwritten nor emptied.
    EXPECT_EQ(setting(QStringLiteral("recovery_email")), QStringLiteral("lan@quan.vn"));
    // A refused dialog stays open, so it is closed by hand; otherwise the next enter() would work
    // with two of them on the window.
    platform::ui::closeSheet(testsupport::newestVisible<QLineEdit>(&window, QStringLiteral("recoveryEmailField")));

    // An empty text is not an invalid address: it is the way to remove the stored one.
    enter(QString());
    // setting() turns NULL into "<null>", so a row left behind with a NULL value would not end
    // this wait.
    ASSERT_TRUE(waitUntil([&] { return setting(QStringLiteral("recovery_email")).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("✅ Đã xóa email khôi phục"); }));
}

// The shop card shows a name saved here at once, though the session still holds the store's old name, and a name
// saved on another device of the store through the store's settings feed.
TEST_F(SettingsPageLive, AShopNameSavedHereOrOnAnotherDeviceShowsOnTheCard) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    const auto title = [&] {
        auto *label = testsupport::shownChild<QLabel>(screen, QStringLiteral("shopTitle"));
        return label ? label->text() : QStringLiteral("<none>");
    };
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::shopNameProvider); }));
    EXPECT_EQ(title(), QStringLiteral("Quán Cài Đặt"));

    testsupport::shownChild<QPushButton>(screen, QStringLiteral("editShopButton"))->click();
    app::settings::EditShopSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<app::settings::EditShopSheet *>()) != nullptr; }));
    // Each odd character can be spoilt on its way: "&" by a mnemonic, the quotes by JSON put
    // together by hand, "%1" by QString::arg. The name must come back exactly as typed.
    sheet->nameField()->setText(QStringLiteral("Cà phê & Bánh \"Mới\" %1"));
    sheet->_save();
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("✅ Đã lưu tên quán"); }));
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("Cà phê & Bánh \"Mới\" %1"); }))
        << title().toStdString();
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopBadge"))->text(), QStringLiteral("C"));

    // The owner's other device renames the shop; this one follows the store's settings as the shell does.
    app::StoreConfigWatch watch;
    // The watch starts only now, so the name saved above showed on the card without its help.
    watch.start();
    // The rename waits until the watch is ready, so that it arrives as a change and is not merely
    // part of the first read.
    ASSERT_TRUE(waitUntil([&] { return watch.isReady(); }));
    const auto phone = testsupport::memberClient(w.alice, store);
    // A name with tags in it, as a second device would send it; the card must show the tags as
    // letters.
    const Json row = {{"store_id", store.toStdString()}, {"key", "shop_name"}, {"value", "Quán <b>Tối</b> 🌙"}};
    // The upsert names store_id and key as the conflict columns, so the row from the first save is
    // replaced and the shop keeps a single name.
    testsupport::runSync(phone->from(QStringLiteral("app_settings"))
                             .upsert(row, {.onConflict = QStringLiteral("store_id,key")})
                             .execute());
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("Quán <b>Tối</b> 🌙"); })) << title().toStdString();
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopBadge"))->text(), QStringLiteral("Q"));
    // QLabel's default format guesses, and would draw this name as bold rich text.
    EXPECT_EQ(testsupport::shownChild<QLabel>(screen, QStringLiteral("shopTitle"))->textFormat(), Qt::PlainText);
    testsupport::saveScreenshot(&window, QStringLiteral("settings_shop_name_followed"));
}

TEST_F(SettingsPageLive, ShopNameSavedThenLogout) {
    open(w.alice, QStringLiteral("+84970000001"), QStringLiteral("owner"), true);
    testsupport::shownChild<QPushButton>(screen, QStringLiteral("editShopButton"))->click();
    app::settings::EditShopSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<app::settings::EditShopSheet *>()) != nullptr; }));
    // The blanks at both ends must be gone in the database. The badge would show them too, as it
    // takes the first letter of the name.
    sheet->nameField()->setText(QStringLiteral("  Cà phê Đông  "));
    sheet->_save();
    ASSERT_TRUE(waitUntil([&] { return setting(QStringLiteral("shop_name")) == QStringLiteral("Cà phê Đông"); }));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("✅ Đã lưu tên quán"); }));
    ASSERT_TRUE(waitUntil([&] {
        auto *badge = testsupport::shownChild<QLabel>(screen, QStringLiteral("shopBadge"));
        return badge && badge->text() == QStringLiteral("C");
    }));

    emit testsupport::shownChild<app::settings::SettingsTile>(screen, QStringLiteral("logoutTile"))->tapped();
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The confirm button is found by its caption, and only among visible buttons, so a hidden
        // one with the same text is passed over.
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == QStringLiteral("Đăng xuất")) confirm = b;
        return confirm != nullptr;
    }));
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return window.nav->currentName() == QStringLiteral("/auth"); }));
    EXPECT_FALSE(env.container().read(app::sessionProvider).has_value());
    // Every key of the stored sign-in has to go, not just the session in memory, or the next start
    // could find the old sign-in again.
    for (const QString &key : app::UserAuthService::sessionKeys())
        EXPECT_FALSE(env.fake().prefs.contains(key.toStdString())) << key.toStdString();
}

} // namespace
