/*
 * Runs the dashboard page against a state object that the test fills in. World feeds both the
 * replacement providers and the loopback server's answers, so one assignment decides what the page
 * reads next. The usual order is SetUp, then World, then signIn(), then open(), which returns the
 * page once its spinner has gone. TearDown removes the window and puts back the process-wide
 * delays and clock.
 */
#pragma once
// The dashboard page offscreen in the application environment, with the module catalogue, the low-stock list,
// the open shift and the shop name played by the test, and a loopback server that answers the membership reads.
#include "core/modules/ModuleConfig.h"
#include "core/providers/DashboardProviders.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "core/providers/StoreRolesProvider.h"
#include "main/shell/NavProviders.h"
#include "modules/dashboard/screens/DashboardScreen.h"
#include "modules/dashboard/screens/ModuleSection.h"
#include "modules/kho/providers/KhoProviders.h"
#include "platform/async/Delay.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/modules/ModulePickerScreen.h"
#include "screens/modules/ModuleTile.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/WidgetProbe.h"

#include <QTest>
#include <gtest/gtest.h>

namespace dashtest {

// Loading keeps the shift unanswered, None answers that no shift is open, and Open answers one
// with a clock-in time.
enum class Shift { Loading, None, Open };

// One instance serves the whole process, so values would leak from test to test if SetUp did not
// assign a fresh World.
struct World {
    QList<app::ModuleConfig> catalog;
    QList<app::StockItem> lowStock;
    Shift shift = Shift::None;
    Json memberships = Json::array();
    // The back end's figures by the day they are asked for (p_from), and whether they fail.
    std::function<Json(const QString &from)> stats;
    // Only the count varies; the amount in the void answer is fixed at 50000.
    int voidCount = 0;
    // Fails the sales and the void figures together, and wins over `stats` when both are set.
    bool statsFail = false;
    static World &get() {
        static World w;
        return w;
    }
};

// Stand-ins for the page's catalogue, shift, shop name and low-stock cells, reading World (DashboardCells.cpp).
extern const platform::state::FutureProvider<QList<app::ModuleConfig>> fakeCatalogProvider;
extern const platform::state::FutureProvider<app::OpenShift> fakeShiftProvider;
extern const platform::state::FutureProvider<QString> fakeShopNameProvider;
extern const platform::state::StreamProvider<QList<app::StockItem>> fakeLowStockProvider;
// The shell's store roles and action keys: none (for a test that opens the shell around the page).
extern const platform::state::FutureProvider<QList<app::StoreRole>> noStoreRolesProvider;
extern const platform::state::FutureProvider<QSet<QString>> noActionKeysProvider;

// The catalogue with these modules active (in this order), the others after them.
inline QList<app::ModuleConfig> catalogWith(const QStringList &active) {
    QList<app::ModuleConfig> out;
    int i = 0;
    // Each key must be in the module catalogue, because the lookup's result is dereferenced at
    // once. The active ones are numbered from 0 (pos, table, kho become 0, 1, 2), and the rest get
    // 100 added to their own order, which keeps them behind.
    for (const QString &key : active) out << app::catalogModule(key)->copyWith(i++, true);
    for (const app::ModuleConfig &m : app::moduleCatalog())
        if (!active.contains(m.id)) out << m.copyWith(m.order + 100, false);
    return out;
}

// The name doubles as the id, so items in one list need distinct names. The minimum is fixed at 5;
// nothing here filters by it, so the list reaches the page as given.
inline app::StockItem item(const QString &name, double qty, const QString &unit) {
    app::StockItem s;
    s.id = name;
    s.name = name;
    s.stockQty = qty;
    s.unit = unit;
    s.minStock = 5;
    return s;
}

inline const QString kStoreA = QStringLiteral("22222222-2222-2222-2222-222222222222");
inline const QString kStoreB = QStringLiteral("33333333-3333-3333-3333-333333333333");

// Without a store the three store fields keep their defaults, which is how a member who belongs to
// no store is played.
inline app::SessionData member(const QString &role, bool owner = false, bool withStore = true) {
    app::SessionData s;
    s.userId = QStringLiteral("11111111-1111-1111-1111-111111111111");
    s.userName = QStringLiteral("Lan");
    if (withStore) {
        s.storeId = kStoreA;
        s.storeName = QStringLiteral("Quán Cà Phê Sen");
        s.storeCode = QStringLiteral("VL-AB12");
    }
    s.role = role;
    s.isOwner = owner;
    return s;
}

inline Json membershipRow(const QString &store, const QString &name, const QString &role, bool owner = false) {
    return Json{{"store_id", store.toStdString()}, {"name", name.toStdString()}, {"store_code", "VL-XY34"},
                {"role", role.toStdString()}, {"is_owner", owner}};
}

class DashboardFixture : public ::testing::Test {
protected:
    DashboardFixture() {
        // Looks World up on every request and captures nothing, so a change made in mid-test
        // applies from the next request on. A derived fixture may wrap this handler and pass on
        // what it does not answer itself.
        server.onRequest = [](const testsupport::Recorded &r) {
            World &w = World::get();
            if (r.path.endsWith(QStringLiteral("/rpc/my_memberships"))) return testsupport::Reply::json(w.memberships);
            const bool salesStats = r.path.endsWith(QStringLiteral("/rpc/dashboard_sales_stats"));
            const bool voidStats = r.path.endsWith(QStringLiteral("/rpc/dashboard_void_stats"));
            if ((salesStats || voidStats) && w.statsFail) return testsupport::Reply{500, R"({"message":"hỏng"})"};
            // With no `stats` function set, a sales request falls through to the 404 below. A body
            // without p_from hands the function an empty string.
            if (salesStats && w.stats)
                return testsupport::Reply::json(w.stats(QString::fromStdString(r.json().value("p_from", std::string()))));
            if (voidStats) return testsupport::Reply::json(Json{{"amount", 50000}, {"count", w.voidCount}});
            return testsupport::Reply{404, R"({"message":"không có"})"};
        };
    }
    // World is reset before anything can read it, and the providers are replaced before a page or
    // a sign-in can build the real ones. A fixture that overrides this calls it first and then
    // adds its own settings.
    void SetUp() override {
        World::get() = World{};
        World::get().catalog = catalogWith({QStringLiteral("pos"), QStringLiteral("table"), QStringLiteral("kho")});
        auto &c = container();
        c.overrideWith(app::allModulesProvider, fakeCatalogProvider);
        c.overrideWith(app::openShiftCCProvider, fakeShiftProvider);
        c.overrideWith(app::shopNameProvider, fakeShopNameProvider);
        c.overrideWith(app::lowStockKhoProvider, fakeLowStockProvider);
        // These waits are static, shared by every test in the process, so TearDown has to write
        // the normal values back.
        app::dashboard::ModuleSection::removeWaitMs() = 20;
        app::dashboard::ModuleSection::addedWaitMs() = 20;
        app::ModuleTile::tapDelayMs() = 0;
    }
    void TearDown() override {
        // The window goes while the container its page listens to is still alive. A test that
        // deletes it earlier must also set root to nullptr, or it would be deleted twice.
        delete root;
        app::dashboard::ModuleSection::removeWaitMs() = 560;
        app::dashboard::ModuleSection::addedWaitMs() = 620;
        app::ModuleTile::tapDelayMs() = 160;
        app::DashboardRepository::setClockForTests(nullptr);
    }
    platform::state::ProviderContainer &container() { return env.container(); }
    void signIn(const app::SessionData &s) { container().notifier(app::sessionProvider).setSession(s); }

    // The page in a window whose navigator it fills, once its catalogue has been read.
    app::dashboard::DashboardScreen *open(int width = 420, int height = 900) {
        // The fixture owns this window through a bare pointer, so delete the old one before
        // calling open() a second time.
        root = new testsupport::NavigatorWindow(QSize(width, height));
        root->nav->addRoute(QStringLiteral("/home"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new app::dashboard::DashboardScreen;
        });
        root->nav->start(QStringLiteral("/home"));
        root->show();
        // The cast gives null if the route is some other widget; the wait then fails the test and
        // null is returned, so check the result before using it.
        auto *page = qobject_cast<app::dashboard::DashboardScreen *>(root->nav->currentRoute());
        EXPECT_TRUE(testsupport::waitUntil([page] { return page && !page->showsSpinner(); })) << "the catalogue never came";
        return page;
    }
    // Keys come in the order of the tiles, so comparing the list checks the arrangement as well as
    // the choice of modules.
    QStringList shownTiles(app::dashboard::DashboardScreen *page) {
        QStringList keys;
        for (auto *t : page->moduleSection()->tiles()) keys << t->data().key;
        return keys;
    }

    // Declared ahead of env because env's initialiser needs the server's address; destruction runs
    // the other way, so the server outlives its client.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true, .startService = true}};
    testsupport::NavigatorWindow *root = nullptr;
};

} // namespace dashtest
