// The shell against a real back end: the update check, the role watcher across devices and stores, and the
// clock-in gate lifted by a clock-in through the attendance service.
#include "ShellLiveFixture.h"

#include "core/services/staff/StaffService.h"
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

class UpdateLive : public shelllive::LiveShell {
protected:
    void publish(double build, bool force, const QString &url = QStringLiteral("https://127.0.0.1/velico.dmg")) {
        be->exec(QStringLiteral("DELETE FROM public.app_versions"));
        be->query(QStringLiteral("INSERT INTO public.app_versions (platform, build_number, version_name, download_url,"
                                 " changelog, is_force_update) VALUES ('macos', $1::numeric, '2.0.0', $2, 'Nhanh hơn',"
                                 " $3::boolean), ('windows', 999, '9.9.9', '', '', false) RETURNING id"),
                  {QString::number(build), url, force ? QStringLiteral("true") : QStringLiteral("false")});
    }
    UpdateDialog *check() {
        if (!root) openShell();
        runSync(UpdateCheckerService::checkForUpdate(QPointer<QWidget>(nav->currentRoute())));
        testsupport::settle(30);  // a check that offers nothing leaves nothing behind
        return nav->currentRoute()->findChild<UpdateDialog *>();
    }
    void SetUp() override {
        LiveShell::SetUp();
        container().notifier(sessionProvider).setSession(session(people->lan, people->storeA, "owner", true));
        fake->packageInfo["version"] = "1.0.0";
        fake->packageInfo["buildNumber"] = "41";
    }
};

} // namespace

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
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("updateBadge"))->text(), QStringLiteral("v1.0.0 → v2.0.0"));
    testsupport::saveScreenshot(root, QStringLiteral("update_dialog"));
    QTest::keyClick(nav, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }, 2000));
}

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

TEST_F(UpdateLive, TheShellChecksAfterItsFirstFrameAndFailuresStayQuiet) {
    publish(42, false);
    MainShell::updateCheckDelayMs() = 20;
    openShell();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->findChild<UpdateDialog *>() != nullptr; }, 5000));

    // A back end that cannot be reached: an error line, nothing on screen.
    delete root;
    root = nullptr;
    MainShell::updateCheckDelayMs() = -1;
    testsupport::LogCapture log;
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
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM public.app_versions")), QStringLiteral("2"));
}

namespace {
class RolesLive : public shelllive::LiveShell {};
} // namespace

TEST_F(RolesLive, ARoleChangeOnAnotherDeviceReachesTheShellButNotOneOfAnotherStore) {
    actAs(people->hoaToken);
    be->exec(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = '%1'").arg(people->hoa));
    container().notifier(sessionProvider).setSession(session(people->hoa, people->storeA, "waiter", false));
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return shell->roleWatcher()->isReady(); }, 10000));
    EXPECT_EQ(shell->roleWatcher()->channelName(),
              QStringLiteral("role_watch_") + people->hoa + "_" + people->storeA);
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 6, 7, 8, 13}));

    // The owner makes Hoa a manager in the other store (another device), then a cashier in this one: changes
    // arrive in the order they were made, so once this store's change is here the other one would have been.
    QStringList roles;  // every role the session takes from now on
    const platform::Subscription sub = container().listen(sessionProvider, [&](const std::optional<SessionData> &s) {
        roles << (s ? s->role : QString());
    });
    auto patch = [&](const QString &store, const char *role) {
        be->exec(QStringLiteral("UPDATE public.store_members SET role = '%1' WHERE user_id = '%2' AND store_id = '%3'")
                     .arg(QLatin1String(role), people->hoa, store));
    };
    patch(people->storeB, "manager");
    patch(people->storeA, "cashier");
    ASSERT_TRUE(waitUntil([&] { return container().read(sessionProvider)->role == QStringLiteral("cashier"); }, 10000));
    EXPECT_FALSE(roles.contains(QStringLiteral("manager"))) << roles.join(',').toStdString();
    EXPECT_EQ(shell->allowedTabs(), (QSet<int>{0, 1, 6, 7, 13}));
    be->exec(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = '%1'").arg(people->hoa));
}

TEST_F(RolesLive, ARefusedRoleWatchIsPrintedOnceAndNotRetried) {
    // Hoa's session names a store she is no member of: the back end refuses the channel.
    const QString foreign = newStore();
    actAs(people->hoaToken);
    testsupport::LogCapture log;
    container().notifier(sessionProvider).setSession(session(people->hoa, foreign, "waiter", false));
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[RoleWatcher] subscribe error: ")) > 0; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !shell->roleWatcher()->isWatching(); }, 2000));
    EXPECT_FALSE(shell->roleWatcher()->retryPending());
    EXPECT_EQ(log.count(QStringLiteral("[RoleWatcher] subscribe error: ")), 1) << log.lines().join('\n').toStdString();
}

TEST_F(RolesLive, AClockInThroughTheAttendanceServiceLiftsTheGate) {
    actAs(people->hoaToken);
    be->exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE user_id = '%1'").arg(people->hoa));
    container().notifier(sessionProvider).setSession(session(people->hoa, people->storeA, "waiter", false));
    container().set(navTabProvider, 7);
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return env.loaded(openShiftCCProvider); }, 5000));
    EXPECT_TRUE(shell->gateShown());  // the read found no open shift

    const std::optional<QString> shift =
        runSync(StaffService::clockIn(people->hoa, people->storeA, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(shift.has_value());
    container().invalidate(openShiftCCProvider);
    ASSERT_TRUE(waitUntil([&] { return !shell->gateShown(); }, 5000));
    EXPECT_TRUE(shell->page(7));

    runSync(StaffService::clockOut(*shift));
    container().invalidate(openShiftCCProvider);
    ASSERT_TRUE(waitUntil([&] { return shell->gateShown(); }, 5000));
}
