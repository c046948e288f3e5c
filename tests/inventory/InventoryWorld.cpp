/*
 * Feeds the inventory tests from one shared Feed and answers their server requests from routes the
 * test registers. The constructor empties the feed, puts providers that read it in place of the
 * app's stock providers, hooks up the recording server and shows the window. A fed provider takes
 * its data from the feed when it is built, so a test fills feed() before it opens a page, or calls
 * refreshFeed() after a later change. The destructor unhooks the server first and then empties the
 * feed.
 */
#include "InventoryWorld.h"

#include "modules/kho/rules/StockSummary.h"

namespace inventorytest {

using namespace app;
using platform::state::FutureProvider;
using platform::state::Ref;
using platform::state::StreamProvider;
using testsupport::Recorded;
using testsupport::Reply;

// One object for the whole test process, so data would pass from one test to the next if the
// fixture did not empty it.
Feed &feed() {
    static Feed f;
    return f;
}

namespace {

// A null test takes every item; otherwise only the items whose member function returns true, in
// the feed's order.
QList<StockItem> pick(bool (StockItem::*test)() const) {
    QList<StockItem> out;
    for (const StockItem &i : feed().items)
        if (!test || (i.*test)()) out << i;
    return out;
}

const StreamProvider<QList<StockItem>> fedAll([](Ref) { return platform::Stream<QList<StockItem>>::single(pick(nullptr)); },
                                              {.name = "fedAll"});
const StreamProvider<QList<StockItem>> fedLow(
    [](Ref) { return platform::Stream<QList<StockItem>>::single(pick(&StockItem::isLowStock)); }, {.name = "fedLow"});
const StreamProvider<QList<StockItem>> fedOut(
    [](Ref) { return platform::Stream<QList<StockItem>>::single(pick(&StockItem::isOutOfStock)); }, {.name = "fedOut"});
const FutureProvider<KhoStats> fedStats(
    [](Ref ref) -> QCoro::Task<KhoStats> {
        // The value is dropped: the watch is there so that the figures are worked out again
        // whenever the stock list is. That is why refreshFeed() does not name khoStatsProvider.
        ref.watch(allStockProvider);
        co_return kho::summarizeStock(feed().items, {}, {});
    },
    {.name = "fedStats"});
const StreamProvider<QList<PurchaseOrderModel>>
    fedNotes([](Ref) { return platform::Stream<QList<PurchaseOrderModel>>::single(feed().notes); }, {.name = "fedNotes"});
const StreamProvider<QList<StockMovementModel>> fedRecent(
    [](Ref) { return platform::Stream<QList<StockMovementModel>>::single(feed().movements); }, {.name = "fedRecent"});

} // namespace

InventoryWorld::InventoryWorld()
    : env([this] {
          testsupport::AppOptions o;
          // Needs server to be built before env, which the order of the members in the class
          // ensures.
          o.backend = testsupport::Backend::at(server.url());
          o.theme = true;
          o.instantMotion = true;
          return o;
      }()) {
    feed() = Feed{};
    // The editor writes this id as store_id in the rows it sends.
    env.fake().prefs["auth_store_id"] = kStore.toStdString();
    auto &c = env.container();
    c.overrideWith(allStockProvider, fedAll);
    c.overrideWith(lowStockKhoProvider, fedLow);
    c.overrideWith(outOfStockProvider, fedOut);
    c.overrideWith(khoStatsProvider, fedStats);
    c.overrideWith(purchaseOrdersProvider, fedNotes);
    c.overrideWith(recentMovementsProvider, fedRecent);
    server.onRequest = [this](const Recorded &r) {
        for (const auto &[suffix, reply] : m_routes)
            if (r.path.endsWith(suffix)) return reply(r);
        return Reply{};
    };
    window.show();
}

InventoryWorld::~InventoryWorld() {
    // The environment's teardown still runs the event loop: a late request must not reach the routes, which go
    // before it.
    server.onRequest = nullptr;
    feed() = Feed{};
}

void InventoryWorld::answer(const QString &suffix, std::function<Reply(const Recorded &)> reply) {
    // The newest route goes first, so a later answer for the same suffix wins over an earlier one.
    m_routes.prepend({suffix, std::move(reply)});
}

QList<Recorded> InventoryWorld::requestsTo(const QString &suffix, const QByteArray &method) const {
    QList<Recorded> out;
    for (const Recorded &r : server.requests)
        if (r.path.endsWith(suffix) && (method.isEmpty() || r.method == method)) out << r;
    return out;
}

void InventoryWorld::refreshFeed() {
    auto &c = env.container();
    c.invalidate(allStockProvider);
    c.invalidate(lowStockKhoProvider);
    c.invalidate(outOfStockProvider);
    c.invalidate(purchaseOrdersProvider);
    c.invalidate(recentMovementsProvider);
}

QWidget *InventoryWorld::page() {
    if (!m_page) {
        m_page = new QWidget;
        window.nav->push(m_page);
    }
    return m_page;
}

} // namespace inventorytest
