// The dashboard page against the real back end: the role refresh of a member of two stores, the roles feed, and
// today's figures after a sale.
#include "core/providers/DashboardProviders.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/SessionProvider.h"
#include "modules/dashboard/screens/DashboardScreen.h"
#include "modules/dashboard/widgets/DashboardHeader.h"
#include "platform/ui/Navigator.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

namespace {

using app::dashboard::DashboardScreen;

// Runs the dashboard page against a live back end with the app's providers around it. A test
// changes rows directly through the test back end, signs a member in, then opens the page in a
// navigator window and waits until the session, the permissions version or the header shows the
// change. Signing in comes before opening, as the page reads its store from the session. The
// fixture's environment holds the session and the preferences, while the rows written live on in
// the back end beyond a single test.
class DashboardScreenLive : public ::testing::Test {
protected:
    // The window goes first, while the environment its page reads from is still alive: members are
    // destroyed only after TearDown. Deleting a null root is harmless when a test ends before
    // open().
    void TearDown() override {
        delete root;
        platform::backend::setStoreIdSource(nullptr);
    }
    app::SessionData carolIn(const QString &store, const QString &role) {
        app::SessionData s;
        s.userId = world->carol;
        s.userName = QStringLiteral("Carol");
        s.storeId = store;
        s.storeName = QStringLiteral("Quán");
        s.role = role;
        return s;
    }
    // The session is set last, so whatever reacts to it finds the client already acting for this
    // member and store. The store id is dereferenced for the preference, so the session passed in
    // must have one.
    void signIn(const QByteArray &token, const app::SessionData &s) {
        testsupport::actAs(*env.client(), token, s.storeId);
        env.fake().prefs["auth_store_id"] = s.storeId->toStdString();
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    // Gives null when the route on top is not the dashboard; the window stays owned by the fixture
    // until TearDown.
    DashboardScreen *open() {
        root = new testsupport::NavigatorWindow(QSize(420, 900));
        root->nav->addRoute(QStringLiteral("/home"),
                            [](const platform::ui::RouteSettings &) -> QWidget * { return new DashboardScreen; });
        root->nav->start(QStringLiteral("/home"));
        root->show();
        return qobject_cast<DashboardScreen *>(root->nav->currentRoute());
    }
    std::optional<app::SessionData> session() { return env.container().read(app::sessionProvider); }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores *world = &testsupport::TwoStores::seeded(QStringLiteral("DS"), '7');
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(), .instantMotion = true, .startService = true}};
    testsupport::NavigatorWindow *root = nullptr;
};

TEST_F(DashboardScreenLive, RefreshTakesTheRoleOfTheCurrentStoreOnly) {
    // The row says cashier while the session below starts as waiter, so only a refresh read from
    // the back end can make the two agree.
    be->query(QStringLiteral("UPDATE public.store_members SET role = 'cashier' WHERE user_id = $1 AND store_id = $2"
                             " RETURNING id"),
              {world->carol, world->s2});
    signIn(world->carolToken, carolIn(world->s2, QStringLiteral("waiter")));
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return session()->role == QStringLiteral("cashier"); }));
    EXPECT_EQ(session()->storeId, world->s2);
    EXPECT_EQ(env.fake().prefs.value("auth_store_id", std::string()), world->s2.toStdString());
    // Leaves the membership at waiter, since the row outlives this test.
    be->query(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE user_id = $1 AND store_id = $2"
                             " RETURNING id"),
              {world->carol, world->s2});
}

TEST_F(DashboardScreenLive, RoleRowUpdatesReachTheMember) {
    // A waiter role already stored is kept as it is; the updates further down set its modules
    // anyway.
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, 'waiter', '[\"ban\"]')"
                             " ON CONFLICT DO NOTHING RETURNING id"),
              {world->s1});
    signIn(world->carolToken, carolIn(world->s1, QStringLiteral("waiter")));
    DashboardScreen *page = open();
    // A channel name tells that the page has chosen its channel, not that it has joined it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->rolesChannelName().isEmpty(); }));
    // The feed joins in the background: update until one reaches the page.
    const int before = env.container().read(app::permsVersionProvider);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Writing the same modules again still updates the row, so each round sends the feed a
            // new event.
            be->query(QStringLiteral("UPDATE public.store_roles SET modules = '[\"ban\",\"kitchen\"]' WHERE store_id = $1"
                                     " AND name = 'waiter' RETURNING id"),
                      {world->s1});
            testsupport::settle(200);
            return env.container().read(app::permsVersionProvider) > before;
        }));
}

TEST_F(DashboardScreenLive, HeaderShowsTheStoresSalesAfterASale) {
    // A store of its own starts without orders, which makes the exact sums below possible.
    const QString store = testsupport::newStoreOf(world->alice, world->carol, QStringLiteral("Quán Doanh Thu"));
    app::SessionData alice;
    alice.userId = world->alice;
    alice.userName = QStringLiteral("Alice");
    alice.storeId = store;
    alice.storeName = QStringLiteral("Quán Doanh Thu");
    alice.role = QStringLiteral("owner");
    alice.isOwner = true;
    auto sale = [&](int amount) {
        be->query(QStringLiteral("INSERT INTO public.orders (id, store_id, total_amount, payment_method, created_at,"
                                 " status) VALUES (gen_random_uuid(), $1, $2::numeric, 'cash', now(), 'completed')"
                                 " RETURNING id"),
                  {store, QString::number(amount)});
    };
    sale(120000);
    signIn(world->aliceToken, alice);
    DashboardScreen *page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->revenueText() == QStringLiteral("120.000 đ"); }))
        << page->header()->revenueText().toStdString();
    // What a checkout does after its sale.
    sale(30000);
    // The row was inserted behind the app's back, so the figures are read again only once
    // invalidated: 120000 + 30000 gives 150.000 đ from two orders.
    env.container().invalidate(app::todayStatsProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->revenueText() == QStringLiteral("150.000 đ"); }))
        << page->header()->revenueText().toStdString();
    EXPECT_EQ(page->header()->pillTexts().first(), QStringLiteral("2 Số đơn"));
}

} // namespace
