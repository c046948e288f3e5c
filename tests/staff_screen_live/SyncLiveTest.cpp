// The staff synchronisation across two devices: a role change, a permission change and a removal made on the
// manager's device reach the member's staff screen.
#include "core/permissions/UserActionPerms.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/services/staff/StaffSyncService.h"
#include "platform/ui/Banner.h"
#include "platform/ui/Dialogs.h"
#include "staff_screen_live/ScreenFixture.h"

using namespace screentest;

namespace {

// Follows a member's staff screen on this device while the owner's calls go through a second
// backend client. The member tests sign in, call openSynced() so that the subscription is live
// before anything changes, make the owner's change inside onOtherDevice(), then poll with
// waitUntil because the effect arrives some time later. What arrived is read from the banner or
// dialog and from app state such as the session provider, the permission version and the stored
// preferences. The last test is the counterpart: with the owner signed in, no service may exist.
class Sync : public ScreenFixture {
protected:
    void openSynced() {
        open();
        loadedList();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // The service pointer is fetched again on each poll and tested for null first, because
            // the controller may have no service yet. A change made before isSubscribed() holds
            // could be missed, and the later waits would then time out.
            auto *service = screen->sync()->service();
            return service && service->isSubscribed();
        }));
    }
    QString banner() const { return platform::ui::Banner::currentText(window); }
};

} // namespace

TEST_F(Sync, RoleChangesReachTheMembersScreen) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    signIn(lan, QStringLiteral("waiter"), false);
    openSynced();
    // A waiter gets one tab; the promotion to manager further down raises this to two.
    EXPECT_EQ(screen->tabCount(), 1);

    onOtherDevice(owner, [&](platform::backend::BackendClient *owners) -> QCoro::Task<> {
        // The new role comes before the old one: "cashier" replaces "waiter" here, and the second
        // call below passes "manager" and then "cashier".
        co_await app::StaffService::updateRole(owner.id, QStringLiteral("cashier"), QStringLiteral("waiter"), storeId,
                                               lan.id, owners);
    });
    // The session is read right after this wait with no further polling, so it must already hold
    // the new role by the time the banner shows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !banner().isEmpty(); }));
    EXPECT_EQ(banner(), QString::fromUtf8("🔄 Vai trò của bạn đã đổi sang: Thu ngân"));
    const std::optional<app::SessionData> session = env.container().read(app::sessionProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->role, QStringLiteral("cashier"));
    EXPECT_EQ(session->storeId, storeId);
    EXPECT_FALSE(session->isOwner);
    // Only the live session moves to "cashier"; the stored preference keeps the role written at
    // sign-in.
    EXPECT_EQ(pref("auth_role"), QStringLiteral("waiter"));
    shot(QStringLiteral("staff_sync_banner"));
    // The synchronisation follows the new role.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *service = screen->sync()->service();
        // Both conditions matter: a service that has the new role but is not yet subscribed could
        // miss the promotion made next.
        return service && service->role() == QLatin1String("cashier") && service->isSubscribed();
    }));
    // "Đóng" hides the banner at once.
    click(find<QPushButton>(QStringLiteral("bannerClose")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner().isEmpty(); }));

    // Promoted to manager: two tabs, and the synchronisation stops.
    app::staff::StaffSyncController::bannerHideMs() = 100;
    onOtherDevice(owner, [&](platform::backend::BackendClient *owners) -> QCoro::Task<> {
        // The old role is now "cashier", the result of the first change, not the "waiter" the
        // member signed in with.
        co_await app::StaffService::updateRole(owner.id, QStringLiteral("manager"), QStringLiteral("cashier"), storeId,
                                               lan.id, owners);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->tabCount() == 2; }));
    EXPECT_EQ(screen->tabBar()->count(), 2);
    // A null service is the expected end state for a manager, the same one
    // ManagersRunNoSynchronisation checks from the start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->sync()->service() == nullptr; }));
    // The banner leaves on its own after its time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner().isEmpty(); }));
}

TEST_F(Sync, APermissionChangeBumpsTheVersionAndRereadsTheKeys) {
    const Account lan = member(QStringLiteral("Lan"), QString::fromUtf8("Thu ngân"));
    // Seeds the role's keys before sign-in. The settings key is "action_perms_" followed by the
    // role name, here "Thu ngân", and the value is a JSON array. It grants only pos.checkout, so
    // report.view starts out denied.
    be->exec(QString::fromUtf8(
                 "INSERT INTO public.app_settings (store_id, key, value) VALUES ('%1', 'action_perms_Thu ngân',"
                 " '[\"pos.checkout\"]')")
                 .arg(storeId));
    signIn(lan, QString::fromUtf8("Thu ngân"), false);
    openSynced();
    auto &c = env.container();
    // Loads the keys before the check below, so that a false answer means "not granted" and not
    // "not read yet".
    testsupport::runSync(c.future(app::userActionPermsProvider));
    EXPECT_FALSE(app::PermissionRef::canDo(QStringLiteral("report.view")));
    EXPECT_EQ(c.read(app::permsVersionProvider), 0);

    onOtherDevice(owner, [&](platform::backend::BackendClient *owners) -> QCoro::Task<> {
        const QStringList keys = {QStringLiteral("report.view"), QStringLiteral("pos.checkout")};
        co_await app::StaffService::setActionPermissions(keys, QString::fromUtf8("Thu ngân"), storeId, owner.id,
                                                         owners);
    });
    // The version goes from 0 to 1 when the change arrives. The keys are read again after that,
    // which is why canDo() gets its own wait below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.read(app::permsVersionProvider) == 1; }));
    EXPECT_EQ(banner(), QString::fromUtf8("⚡ Quyền truy cập của bạn vừa được cập nhật"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app::PermissionRef::canDo(QStringLiteral("report.view")); }));

    // Another role's change is not this member's.
    onOtherDevice(owner, [&](platform::backend::BackendClient *owners) -> QCoro::Task<> {
        const QStringList none;
        co_await app::StaffService::setActionPermissions(none, QString::fromUtf8("Bếp"), storeId, owner.id, owners);
    });
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // bump time to appear before the version is compared with 1.
    testsupport::settle(300);
    EXPECT_EQ(c.read(app::permsVersionProvider), 1);
}

TEST_F(Sync, ARemovedMemberIsToldAndGoesToTheStorePicker) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    // A second store, with its membership added below, leaves the member somewhere to go: after
    // the removal the picker must show exactly this one card.
    const QString other =
        be->scalar(QStringLiteral("INSERT INTO public.stores (name, store_code, owner_user_id) VALUES "
                                  "('Quán Hai', 'VL-HAI2', $1) RETURNING id"),
                   {owner.id});
    be->exec(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ('%1', '%2', 'waiter')")
                 .arg(lan.id, other));
    signIn(lan, QStringLiteral("waiter"), false, QStringLiteral("Lan"));
    openSynced();

    onOtherDevice(owner, [&](platform::backend::BackendClient *owners) -> QCoro::Task<> {
        co_await app::StaffService::removeStaff(owner.id, QStringLiteral("Lan"), storeId, lan.id, owners);
    });
    platform::ui::AlertDialog *dialog = nullptr;
    // The predicate also stores what it finds, so dialog points at the widget once the wait
    // succeeds and can be used by the checks that follow.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (dialog = find<platform::ui::AlertDialog>(QStringLiteral("removedDialog"))) != nullptr; }));
    EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8("Bạn đã bị xoá khỏi quán"));
    EXPECT_EQ(dialog->messageLabel()->text(), QString::fromUtf8("Liên hệ quản lý để biết thêm chi tiết."));
    shot(QStringLiteral("staff_removed_dialog"));

    click(buttonWithText(QString::fromUtf8("Đóng")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->nav->currentName() == QLatin1String("/store_picker"); }));
    auto *picker = qobject_cast<app::StorePickerScreen *>(window->nav->currentRoute());
    // The cast gives null when the current route is some other screen, so this must hold before
    // picker is used.
    ASSERT_TRUE(picker);
    // Checked with ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(picker->cards().size(), 1);
    EXPECT_EQ(picker->cards().front()->membership().storeId, other);
    // A depth of one means the picker replaced the whole stack, so there is no way back to the
    // staff screen of the store just lost.
    EXPECT_EQ(window->nav->depth(), 1);
    // Only the store is forgotten. The user id stays in the preferences and in the session, so the
    // member remains signed in and can pick another store.
    EXPECT_EQ(pref("auth_store_id"), QString());
    EXPECT_EQ(pref("auth_user_id"), lan.id);
    const std::optional<app::SessionData> session = env.container().read(app::sessionProvider);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->storeId.has_value());
    EXPECT_EQ(session->userId, lan.id);
}

TEST_F(Sync, ManagersRunNoSynchronisation) {
    signInOwner();
    open();
    // Gives a service that starts late the time to show up; checking straight after open() could
    // pass too early.
    testsupport::settle(100);
    EXPECT_EQ(screen->sync()->service(), nullptr);
}
