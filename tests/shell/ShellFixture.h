/*
 * Runs the real shell against answers the test writes into one shared World. SetUp replaces the
 * store roles, open shift and permissions providers with fakes that look up World when they run,
 * so a test changes World first and then signs in or invalidates a provider to have the new answer
 * read. The fakes watch the session, so a new sign-in reads them again. openShell returns once the
 * nav slots and roles are read; the shift is left out of that wait, so the shell can be opened
 * while it is still loading. TearDown deletes the window while its environment is alive.
 */
#pragma once
// The shell offscreen in the application environment (themed, animations off, a client on a loopback port nobody
// answers) with the store roles, the open shift and the action keys played by the test.
#include "core/permissions/UserActionPerms.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "platform/async/Delay.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

enum class Shift { Loading, None, Open, Fails };

struct World {
    QList<app::StoreRole> roles;
    Shift shift = Shift::None;
    std::optional<QSet<QString>> perms;  // none: the read fails
    static World &get() {
        static World w;
        return w;
    }
};

// A copy: this QCoro moves from an lvalue named in co_return.
inline QCoro::Task<QList<app::StoreRole>> fakeRoles() {
    QList<app::StoreRole> roles = World::get().roles;
    co_return roles;
}
inline QCoro::Task<app::OpenShift> fakeShift() {
    switch (World::get().shift) {
    case Shift::Loading:
        // Holds the answer back for sixty seconds, so the provider stays loading while a test
        // looks at the gate.
        co_await platform::delay(60000);
        co_return std::nullopt;
    case Shift::Open:
        co_return app::OpenShift(Json{{"id", "shift-1"}, {"clock_in", "2026-12-14T01:00:00Z"}});
    case Shift::Fails:
        throw platform::AppError(QStringLiteral("Không đọc được ca"));
    case Shift::None:
        break;
    }
    co_return std::nullopt;
}
inline QCoro::Task<QSet<QString>> fakePerms() {
    // An unset optional makes the read fail, while an empty set is a successful read that grants
    // nothing.
    if (!World::get().perms) throw platform::AppError(QStringLiteral("Không đọc được quyền"));
    co_return *World::get().perms;
}

inline const platform::state::FutureProvider<QList<app::StoreRole>> fakeRolesProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return fakeRoles();
    },
    {.name = "fakeStoreRoles"});
inline const platform::state::FutureProvider<app::OpenShift> fakeShiftProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return fakeShift();
    },
    {.name = "fakeOpenShift", .autoDispose = true});
inline const platform::state::FutureProvider<QSet<QString>> fakePermsProvider(
    [](platform::state::Ref ref) {
        ref.watch(app::sessionProvider);
        return fakePerms();
    },
    {.name = "fakePerms"});

// Each call gives the same user in the same store, so signing in again with another role changes
// only the role and the owner flag. The fixed ids also let tests spell out expected channel names
// and log lines.
inline app::SessionData member(const QString &role, bool owner = false) {
    app::SessionData s;
    s.userId = QStringLiteral("11111111-1111-1111-1111-111111111111");
    s.userName = QStringLiteral("Lan");
    s.storeId = QStringLiteral("22222222-2222-2222-2222-222222222222");
    s.storeName = QStringLiteral("Quán Cà Phê Sen");
    s.role = role;
    s.isOwner = owner;
    return s;
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // World is a static that outlives the test object, so what the previous test left there
        // has to be cleared here.
        World::get() = World{};
        World::get().perms = QSet<QString>{};
        auto &c = container();
        c.overrideWith(app::storeRolesProvider, fakeRolesProvider);
        c.overrideWith(app::openShiftCCProvider, fakeShiftProvider);
        c.overrideWith(app::userActionPermsProvider, fakePermsProvider);
        // A negative delay turns the update check off; a test that wants it sets its own delay
        // before openShell.
        app::MainShell::updateCheckDelayMs() = -1;
    }
    void TearDown() override {
        delete root;
        app::MainShell::updateCheckDelayMs() = 2000;
    }
    platform::state::ProviderContainer &container() { return env.container(); }
    void signIn(const app::SessionData &s) { container().notifier(app::sessionProvider).setSession(s); }

    // A root view holding a navigator whose first page is the shell.
    app::MainShell *openShell(int width = 420, int height = 860) {
        // The default 420 px gives the bottom bar. The side bar starts at 600 px, so tests of the
        // wide layout pass their own width.
        root = new testsupport::NavigatorWindow(QSize(width, height));
        nav = root->nav;
        nav->addRoute(QStringLiteral("/home"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new app::MainShell;
        });
        nav->start(QStringLiteral("/home"));
        root->show();
        auto *shell = qobject_cast<app::MainShell *>(nav->currentRoute());
        EXPECT_TRUE(testsupport::waitUntil(
            [this] { return env.loaded(app::navSlotsProvider) && env.loaded(app::storeRolesProvider); }))
            << "the shell's slots and roles were never read";
        return shell;
    }

    // Declared before fake because members are initialised in this order and fake takes its
    // address from env. Motion is instant, so tests can compare end values of animations straight
    // after a press.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::silent(), .theme = true, .instantMotion = true}};
    testsupport::FakePlugins *fake = &env.fake();
    testsupport::NavigatorWindow *root = nullptr;
    platform::ui::Navigator *nav = nullptr;
};

} // namespace shelltest
