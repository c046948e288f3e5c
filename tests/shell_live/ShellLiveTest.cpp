// The shell against a real back end: the update check, the role watcher across devices and stores, the clock-in
// gate lifted by a clock-in through the attendance service, and the store's roles and modules changed on another
// device while the shell is open.
#include "ShellLiveFixture.h"

#include "core/providers/SharedCells.h"
#include "core/services/staff/StaffService.h"
#include "main/shell/NavTabs.h"
#include "main/shell/ShellNavigation.h"
#include "main/shell/StoreConfigWatch.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "main/shell/NavProviders.h"
#include "main/shell/RoleWatcher.h"
#include "modules/settings/UpdateCheckerService.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"

#include <QTest>

using namespace app;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Tests of the update offer, with an installed app that reports version 1.0.0, build 41, and the
// rows of app_versions as the published side.
class UpdateLive : public shelllive::LiveShell {
protected:
    // Clears the table first, so exactly two rows stand after each call. The windows row has build
    // 999, above every macos build published here, so a check that took it by mistake would fail
    // the cases where nothing is to be offered. Values travel as text and are cast in the SQL,
    // which lets a fractional build such as 41.9 through.
    void publish(double build, bool force, const QString &url = QStringLiteral("https://127.0.0.1/velico.dmg")) {
        be->exec(QStringLiteral("DELETE FROM public.app_versions"));
        be->query(QStringLiteral("INSERT INTO public.app_versions (platform, build_number, version_name, download_url,"
                                 " changelog, is_force_update) VALUES ('macos', $1::numeric, '2.0.0', $2, 'Nhanh hơn',"
                                 " $3::boolean), ('windows', 999, '9.9.9', '', '', false) RETURNING id"),
                  {QString::number(build), url, force ? QStringLiteral("true") : QStringLiteral("false")});
    }
    // Opens the shell at the first call and reuses it afterwards, so a test can publish and check
    // several times in a row. Null means that nothing was offered.
    UpdateDialog *check() {
        if (!root) openShell();
        runSync(UpdateCheckerService::checkForUpdate(QPointer<QWidget>(nav->currentRoute())));
        testsupport::settle(30);  // a check that offers nothing leaves nothing behind
        return nav->currentRoute()->findChild<UpdateDialog *>();
    }
    // The package info is set before a shell exists, so that every check in these tests compares
    // with build 41.
    void SetUp() override {
        LiveShell::SetUp();
        container().notifier(sessionProvider).setSession(session(people->lan, people->storeA, "owner", true));
        fake->packageInfo["version"] = "1.0.0";
        fake->packageInfo["buildNumber"] = "41";
    }
};

} // namespace

// The builds that must not be offered come first, while no dialog is open: 41 equals the installed
// build, 41.9 counts as 41, and 40 is older. Then 42 is the first whole build above it.
TEST_F(UpdateLive, ANewerBuildIsOfferedAndTheSameBuildIsNot) {
    publish(41, false);
    EXPECT_FALSE(check());
    publish(41.9, false);  // truncated to 41
    EXPECT_FALSE(check());
    publish(40, false);
    EXPECT_FALSE(check());

    publish(42, false);
    UpdateDialog *dialog = check();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isForced());
    // The left half is the faked package version, the right half the version_name that publish()
    // writes.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("updateBadge"))->text(), QStringLiteral("v1.0.0 → v2.0.0"));
    testsupport::saveScreenshot(root, QStringLiteral("update_dialog"));
    // Depth 1 means that the shell's own route is the only one left, so Escape has closed the
    // dialog.
    QTest::keyClick(nav, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
}

// Tries both ways out, Escape and a press on the barrier. The short settle gives a delayed close
// time to happen before the depth is read; 2 stands for the shell with the dialog still over it.
TEST_F(UpdateLive, AForcedUpdateIsNotDismissible) {
    publish(50, true);
    UpdateDialog *dialog = check();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isForced());
    QTest::keyClick(nav, Qt::Key_Escape);
    EXPECT_FALSE(nav->dismissByBarrier(dialog));
    testsupport::settle(30);
    EXPECT_EQ(nav->depth(), 2);
    testsupport::saveScreenshot(root, QStringLiteral("update_dialog_forced"));
}

// The delay has to be set before openShell(). The second half sets it back to -1, so that the
// explicit check is the one that logs and the count of error lines can be exact.
TEST_F(UpdateLive, TheShellChecksAfterItsFirstFrameAndFailuresStayQuiet) {
    publish(42, false);
    MainShell::updateCheckDelayMs() = 20;
    openShell();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->findChild<UpdateDialog *>() != nullptr; }));

    // A back end that cannot be reached: an error line, nothing on screen.
    delete root;
    root = nullptr;
    MainShell::updateCheckDelayMs() = -1;
    testsupport::LogCapture log;
    // Port 1 on the local machine stands for a server that does not answer. This client lives on
    // the stack, so the fixture's client is put back as the instance before the test ends.
    platform::backend::BackendClient dead(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("anon"));
    platform::backend::BackendClient::setInstanceForTests(&dead);
    openShell();
    runSync(UpdateCheckerService::checkForUpdate(QPointer<QWidget>(nav->currentRoute())));
    platform::backend::BackendClient::setInstanceForTests(client);
    EXPECT_EQ(log.count(QStringLiteral("[UpdateChecker] Error: ")), 1);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(UpdateLive, PublishedBuildsAreReadableByEveryoneAndWritableByNoClient) {
    publish(42, false);
    const Json anon = runSync([]() -> QCoro::Task<Json> {
        platform::backend::BackendClient &db = platform::backend::BackendClient::instance();
        co_return co_await db.from(QStringLiteral("app_versions")).select().execute();
    }());
    EXPECT_EQ(anon.size(), 2u);
    Json row = {{"platform", "macos"}, {"build_number", 99}};
    EXPECT_ANY_THROW(runSync(client->from(QStringLiteral("app_versions")).insert(row).execute()));
    client->setAccessToken(QString());
    EXPECT_ANY_THROW(runSync(client->from(QStringLiteral("app_versions")).insert(row).execute()));
    // Counted through the test back end and not through the client: the two rows from publish()
    // are still there and neither refused insert added one.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM public.app_versions")), QStringLiteral("2"));
}

namespace {
class RolesLive : public shelllive::LiveShell {};
} // namespace

// Two changes are made, the one for the other store first. When the second has arrived, the
// absence of the first in the recorded roles shows that it was filtered out and not merely late.
TEST_F(RolesLive, ARoleChangeOnAnotherDeviceReachesTheShellButNotOneOfAnotherStore) {
    actAs(people->hoaToken);
    // Has no store filter, so it resets Hoa in both stores; the rows are shared with other tests.
    be->exec(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = '%1'").arg(people->hoa));
    container().notifier(sessionProvider).setSession(session(people->hoa, people->storeA, "waiter", false));
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    // The changes below are made after the watch is ready; one made earlier could pass before the
    // shell listens.
    ASSERT_TRUE(waitUntil([&] { return shell->roleWatcher()->isReady(); }));
    EXPECT_EQ(shell->roleWatcher()->channelName(),
              QStringLiteral("role_watch_") + people->hoa + "_" + people->storeA);
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 6, 7, 8, 10, 13}));

    // The owner makes Hoa a manager in the other store (another device), then a cashier in this one: changes
    // arrive in the order they were made, so once this store's change is here the other one would have been.
    QStringList roles;  // every role the session takes from now on
    // The subscription is kept in a variable so that the listener lasts until the test ends. It
    // records every role in passing, which a look at the final session would miss.
    const platform::Subscription sub = container().listen(sessionProvider, [&](const std::optional<SessionData> &s) {
        roles << (s ? s->role : QString());
    });
    auto patch = [&](const QString &store, const char *role) {
        be->exec(QStringLiteral("UPDATE public.store_members SET role = '%1' WHERE user_id = '%2' AND store_id = '%3'")
                     .arg(QLatin1String(role), people->hoa, store));
    };
    patch(people->storeB, "manager");
    patch(people->storeA, "cashier");
    ASSERT_TRUE(waitUntil([&] { return container().read(sessionProvider)->role == QStringLiteral("cashier"); }));
    EXPECT_FALSE(roles.contains(QStringLiteral("manager"))) << roles.join(',').toStdString();
    // Against the waiter's set above, tab 8 has gone and tab 1 has come.
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 1, 6, 7, 10, 13}));
    be->exec(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = '%1'").arg(people->hoa));
}

// The log is captured before the shell opens, so the first refusal is counted. Waiting until the
// watcher has stopped comes before the look at retryPending(), which would otherwise be read
// halfway through the failure.
TEST_F(RolesLive, ARefusedRoleWatchIsPrintedOnceAndNotRetried) {
    // Hoa's session names a store she is no member of: the back end refuses the channel.
    const QString foreign = newStore();
    actAs(people->hoaToken);
    testsupport::LogCapture log;
    container().notifier(sessionProvider).setSession(session(people->hoa, foreign, "waiter", false));
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[RoleWatcher] subscribe error: ")) > 0; }));
    ASSERT_TRUE(waitUntil([&] { return !shell->roleWatcher()->isWatching(); }));
    EXPECT_FALSE(shell->roleWatcher()->retryPending());
    EXPECT_EQ(log.count(QStringLiteral("[RoleWatcher] subscribe error: ")), 1) << log.lines().join('\n').toStdString();
}

TEST_F(RolesLive, AClockInThroughTheAttendanceServiceLiftsTheGate) {
    actAs(people->hoaToken);
    // Shifts left by an earlier test would keep the gate from showing.
    be->exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE user_id = '%1'").arg(people->hoa));
    container().notifier(sessionProvider).setSession(session(people->hoa, people->storeA, "waiter", false));
    container().set(navTabProvider, 7);
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));
    // The gate is already up before the shift has been read. Waiting for the read and looking
    // again proves that it stays because no shift is open, not because the answer is pending.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(openShiftCCProvider); }));
    EXPECT_TRUE(shell->gateShown());  // the read found no open shift

    const std::optional<QString> shift =
        runSync(StaffService::clockIn(people->hoa, people->storeA, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(shift.has_value());
    // The test invalidates the provider itself, so that the shift is read again after the
    // clock-in; the clock-out below does the same.
    container().invalidate(openShiftCCProvider);
    ASSERT_TRUE(waitUntil([&] { return !shell->gateShown(); }));
    EXPECT_TRUE(shell->page(7));

    runSync(StaffService::clockOut(*shift));
    container().invalidate(openShiftCCProvider);
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }));
}

namespace {

class LiveConfig : public shelllive::LiveShell {
protected:
    // Runs even when an ASSERT has ended the test early, so the shared store A goes back to no
    // custom roles, no module setting and Hoa as waiter. The base call comes last and closes the
    // window.
    void TearDown() override {
        be->exec(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = '%1'").arg(people->hoa));
        be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(people->storeA));
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1' AND key = 'module_config_v2'")
                     .arg(people->storeA));
        LiveShell::TearDown();
    }
    // Inserts the setting the first time and overwrites it afterwards, so a test calls it again to
    // play the other device. The JSON is pasted between single quotes in the SQL and must not
    // contain one itself.
    void setModules(const char *json) {
        be->exec(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ('%1', 'module_config_v2', "
                                "'%2') ON CONFLICT ON CONSTRAINT app_settings_store_id_key_key DO UPDATE SET value = "
                                "EXCLUDED.value")
                     .arg(people->storeA, QLatin1String(json)));
    }
    // Hoa's device with the shell open on store A, following the store's changes.
    MainShell *openAsHoa(const QString &role) {
        // The role is written to the memberships and to the session alike, so the two agree when
        // the shell opens. It returns after the config watch is ready, so a change the test makes
        // next is not missed. The checks are EXPECTs because a gtest ASSERT cannot be used in a
        // function that returns a value.
        actAs(people->hoaToken);
        be->exec(QStringLiteral("UPDATE public.store_members SET role = '%1' WHERE user_id = '%2'").arg(role, people->hoa));
        useStore(people->storeA);
        container().notifier(sessionProvider).setSession(session(people->hoa, people->storeA, role, false));
        MainShell *shell = openShell(800);
        EXPECT_TRUE(waitUntil([&] { return shell->storeConfigWatch()->isReady(); }));
        EXPECT_EQ(shell->storeConfigWatch()->channelName(), QStringLiteral("store_config_") + people->storeA);
        return shell;
    }
};

} // namespace

// The same button object is watched from start to end: it must go from ModuleOff to Ready without
// being built again or the shell reopened.
TEST_F(LiveConfig, AModuleSwitchedOnElsewhereReachesAnOpenScreen) {
    setModules(R"(["pos","ban","chamcong","tinhluong","log_viewer"])");
    MainShell *shell = openAsHoa(QStringLiteral("waiter"));
    ASSERT_TRUE(shell);
    // Stands outside the shell, with a send action that finishes at once, since the test looks at
    // its state and never presses it.
    ban::SendKitchenButton button(2, [] { return []() -> QCoro::Task<> { co_return; }(); });
    // The look is read after the modules have loaded, so ModuleOff comes from the stored list,
    // which lacks "kitchen".
    ASSERT_TRUE(waitUntil([&] { return env.loaded(activeModulesProvider); }));
    EXPECT_EQ(button.look(), ban::SendKitchenButton::Look::ModuleOff);
    EXPECT_EQ(button.noteText(), QStringLiteral("Module Bếp đang tắt"));

    // The owner switches "Phiếu bếp" on from another device.
    setModules(R"(["pos","ban","chamcong","tinhluong","log_viewer","kitchen"])");
    ASSERT_TRUE(waitUntil([&] { return button.look() == ban::SendKitchenButton::Look::Ready; }));
    EXPECT_TRUE(button.noteText().isEmpty());
}

// The role is a custom one that the store defines by name, and Hoa's session carries that same
// name. With "ban" and "chamcong" the tabs are 0, 6, 7, 10 and 13; adding "kho" must bring the
// inventory tab while the shell stays open.
TEST_F(LiveConfig, ARolesModulesChangedByTheOwnerReachTheTabsOfAnOpenShell) {
    be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ('%1', 'Phục vụ', "
                            "'[\"ban\",\"chamcong\"]')")
                 .arg(people->storeA));
    MainShell *shell = openAsHoa(QStringLiteral("Phục vụ"));
    ASSERT_TRUE(shell);
    // Waits for the exact set, as the tabs may differ until the role's modules have been read.
    ASSERT_TRUE(waitUntil([&] { return shell->allowedTabs() == QSet<int>{0, 6, 7, 10, 13}; }));
    ASSERT_TRUE(shell->sideBar());

    // Another device (the owner's) adds the stock module to the role.
    be->exec(QStringLiteral("UPDATE public.store_roles SET modules = '[\"ban\",\"chamcong\",\"kho\"]' "
                            "WHERE store_id = '%1' AND name = 'Phục vụ'")
                 .arg(people->storeA));
    ASSERT_TRUE(waitUntil([&] { return shell->allowedTabs().contains(NavTabs::kInventory); }));
    // Asks for the side bar anew at each poll and allows for null, so the test holds no pointer to
    // a bar that the shell may have replaced.
    ASSERT_TRUE(waitUntil([&] { return shell->sideBar() && shell->sideBar()->tabs().contains(NavTabs::kInventory); }));
    testsupport::saveScreenshot(root, QStringLiteral("shell_role_modules_live"));
}
