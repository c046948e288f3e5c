// Signing out and switching stores from a shell whose pages are up, for every kind of member: an owner, a manager,
// a cashier and a member with the default role, each clocked in and with every page they may open visited. The
// pages follow the cleared session and the new store without touching widgets they have not built.
#include "ShellLiveFixture.h"

#include "core/services/staff/StaffService.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/settings/screens/SettingsParts.h"
#include "modules/settings/screens/SettingsScreen.h"
#include "screens/auth/AuthScreen.h"
#include "support/Screenshot.h"

#include <QPushButton>

using namespace app;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Takes four members through the same round: sign in at store A, open each allowed page, switch to
// B and back, then sign out from the settings page. Accounts, stores and memberships are written
// to the test back end once and shared through Crew, while shifts are created at each sign-in and
// deleted after each member. The helpers depend on their order: signIn clocks the member in at
// both stores, visitPages waits for that shift and for the pages, and signOut looks one of those
// pages up without waiting for it to be built.
struct Member {
    const char *name;
    QString role;
    bool owner;
    QString id;
    QByteArray token;
};

// Store A and store B, with one owner, a manager, a cashier and a member who joined with the default role in both.
struct Crew {
    QString storeA, storeB;
    QList<Member> members;

    // Builds the crew on the first call and hands out the same object afterwards. It is not freed,
    // so the reference held by each fixture stays valid for the whole run.
    static Crew &get() {
        static Crew *crew = nullptr;
        if (crew) return *crew;
        auto &be = testsupport::TestBackend::instance();
        crew = new Crew{shelllive::uuid(), shelllive::uuid(), {}};
        crew->members = {{"Chủ", QStringLiteral("owner"), true, {}, {}},
                         {"Quản lý", QStringLiteral("manager"), false, {}, {}},
                         {"Thu ngân", QStringLiteral("cashier"), false, {}, {}},
                         {"Mặc định", QStringLiteral("waiter"), false, {}, {}}};
        int n = 0;
        for (Member &m : crew->members) {
            m.id = shelllive::uuid();
            be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, $3)"
                                    " RETURNING id"),
                     {m.id, QStringLiteral("+8493300000%1").arg(++n), QString::fromUtf8(m.name)});
            m.token = be.mintUserToken(m.id);
        }
        // The owner has to stay first in the list above, since this id becomes owner_user_id of
        // both stores.
        const QString owner = crew->members.first().id;
        be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                " ($1, 'Quán Mai', 'VL-MAI1', $3), ($2, 'Quán Đào', 'VL-DAO2', $3) RETURNING id"),
                 {crew->storeA, crew->storeB, owner});
        for (const Member &m : crew->members)
            for (const QString &store : {crew->storeA, crew->storeB})
                be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                        " ($1, $2, $3, $4::boolean) RETURNING id"),
                         {m.id, store, m.role, m.owner ? QStringLiteral("true") : QStringLiteral("false")});
        return *crew;
    }
};

class SignOutLive : public shelllive::LiveShell {
protected:
    void TearDown() override {
        // Clears by store what the per-member delete at the end of the loop misses when an ASSERT
        // ends the test early. The accounts and stores stay, because Crew would not create them
        // again.
        be->exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE store_id IN ('%1', '%2')")
                     .arg(crew.storeA, crew.storeB));
        LiveShell::TearDown();
    }

    // `m` signed in on this device in store A, clocked in there, with the shell open.
    MainShell *signIn(const Member &m) {
        actAs(m.token);
        useStore(crew.storeA);
        SessionData s = session(m.id, crew.storeA, m.role, m.owner);
        s.userName = QString::fromUtf8(m.name);
        s.storeName = QStringLiteral("Quán Mai");
        s.storeCode = QStringLiteral("VL-MAI1");
        container().notifier(sessionProvider).setSession(s);
        // Clocked in at both stores, so that switchStore finds an open shift in B as well. The
        // x-store-id header is set to the store of each call, which leaves it on B after the loop
        // and is why it is put back to A.
        for (const QString &store : {crew.storeA, crew.storeB}) {
            client->setHeader("x-store-id", store.toUtf8());
            const std::optional<QString> shift =
                runSync(StaffService::clockIn(m.id, store, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
            // An EXPECT, since ASSERT returns without a value and this method has to return the
            // shell.
            EXPECT_TRUE(shift.has_value()) << m.name;
        }
        client->setHeader("x-store-id", crew.storeA.toUtf8());
        // Drops what the provider may hold from before the clock-in, so the shell reads the new
        // shift.
        container().invalidate(openShiftCCProvider);
        // Without this the shell could open on the settings tab, which the previous member's
        // signOut selected.
        container().set(navTabProvider, NavTabs::kDashboard);
        MainShell *shell = openShell();
        nav->addRoute(QStringLiteral("/auth"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new AuthScreen;
        });
        return shell;
    }

    // Every tab the member may open, one after the other, each page on screen.
    void visitPages(MainShell *shell, const char *who) {
        ASSERT_TRUE(waitUntil([&] { return env.loaded(openShiftCCProvider); }, 10000)) << who;
        for (const int tab : NavTabs::sorted(shell->allowedTabs())) {
            container().set(navTabProvider, tab);
            // The order of the conditions matters: page(tab) may still be null and is dereferenced
            // after that check.
            ASSERT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); },
                                  10000))
                << who << " tab " << tab;
        }
    }

    void switchStore(MainShell *shell, const Member &m, const QString &store, const char *storeName) {
        StoreMembership to{store, QString::fromUtf8(storeName), QString(), m.role, m.owner};
        runSync(container().notifier(sessionProvider).updateStore(to));
        ASSERT_TRUE(waitUntil([&] { return container().read(sessionProvider)->storeId == store; })) << m.name;
        visitPages(shell, m.name);
    }

    void signOut(MainShell *shell, const Member &m) {
        container().set(navTabProvider, NavTabs::kSettings);
        auto *settings = qobject_cast<settings::SettingsScreen *>(shell->page(NavTabs::kSettings));
        ASSERT_TRUE(settings) << m.name;
        ASSERT_TRUE(waitUntil([&] { return settings->isVisible(); })) << m.name;
        auto *tile = settings->findChild<settings::SettingsTile *>(QStringLiteral("logoutTile"));
        ASSERT_TRUE(tile);
        // Emitting the signal directly works wherever the tile lies in the page, scrolled into
        // view or not.
        emit tile->tapped();
        QPushButton *confirm = nullptr;
        // The confirmation may appear later, so the whole tree is searched again on each poll, and
        // the button is told apart by its label and by being visible.
        ASSERT_TRUE(waitUntil([&] {
            for (QPushButton *b : root->findChildren<QPushButton *>())
                if (b->isVisible() && b->text() == QStringLiteral("Đăng xuất")) confirm = b;
            return confirm != nullptr;
        })) << m.name;
        confirm->click();
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<AuthScreen *>(nav->currentRoute()) != nullptr; }, 10000))
            << m.name;
        EXPECT_FALSE(container().read(sessionProvider).has_value());
        // Depth 1 means that the login replaced the shell instead of lying on top of it.
        ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->isVisible() && nav->depth() == 1; })) << m.name;
    }

    Crew &crew = Crew::get();
};

} // namespace

TEST_F(SignOutLive, EveryKindOfMemberSwitchesStoresAndSignsOutFromAShellWithItsPagesUp) {
    for (const Member &m : crew.members) {
        SCOPED_TRACE(m.name);
        MainShell *shell = signIn(m);
        ASSERT_TRUE(shell);
        visitPages(shell, m.name);
        switchStore(shell, m, crew.storeB, "Quán Đào");
        switchStore(shell, m, crew.storeA, "Quán Mai");
        signOut(shell, m);
        testsupport::saveScreenshot(root, QStringLiteral("sign_out_") + m.role);
        // The next signIn opens a new shell, so this window goes first and the pointer is cleared
        // rather than left dangling.
        delete root;
        root = nullptr;
        be->exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE user_id = '%1'").arg(m.id));
    }
}
