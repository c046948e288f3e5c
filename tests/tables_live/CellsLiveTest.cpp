// The table-service cells on the real back end: a store switch gives a fresh read of the new store, invalidating
// a cell reads again at once (the floor's tables and sessions keeping their lists meanwhile, never across a store
// switch), and the option and topping cells read what they should and end when unwatched.
#include "TablesWorld.h"

#include "core/providers/SessionProvider.h"
#include "modules/ban/providers/BanProviders.h"

#include <QObject>

using namespace tableslive;
using app::ban::BanRepository;
using app::ban::BanSessionItemModel;
using app::ban::BanZoneModel;
using app::ban::SessionItemToAdd;
using platform::state::AsyncValue;
using platform::state::Provider;
using platform::state::Ref;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// A test calls useRepository() first, then signIn(), then collect() on the cells it follows. The
// order matters: the repository's waits have to be in place before a cell starts to read, and the
// cells read for the store that is signed in.
class Cells : public TablesLive {
protected:
    // The cells use the shared client (carol's, who works in both stores) with waits of `pollMs`.
    void useRepository(int pollMs) {
        BackendClient::setInstanceForTests(w.carolClient.get());
        // `pollMs` sets the first five waits, while the last two stay at 10 and 2. Tests pass 50
        // to get repeated reads quickly, or 600000 (ten minutes) so that a second value within the
        // test cannot come from the timer.
        const BanRepository::Intervals intervals{pollMs, pollMs, pollMs, pollMs, pollMs, 10, 2};
        // The repository is built with a null client of its own, which is why the shared client is
        // set above.
        env.container().overrideWith(app::ban::banRepositoryProvider,
                                     Provider<std::shared_ptr<BanRepository>>([intervals](Ref) {
                                         return std::make_shared<BanRepository>(nullptr, intervals);
                                     }));
    }
    // The user and role are the same on every call and only the store differs, so a second call
    // with another store is a store switch by one person.
    void signIn(const QString &store) {
        app::SessionData s;
        s.userId = w.carol;
        s.userName = QStringLiteral("Carol");
        s.storeId = store;
        s.role = QStringLiteral("waiter");
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    // Every data value the cell takes from now on.
    template <typename P, typename T>
    void collect(const P &cell, QList<T> &values) {
        env.container().listen(
            &guard, cell,
            [&values](const AsyncValue<T> &v) {
                // While a cell reads again it can be loading and still hold its previous value.
                // Such states are skipped, so the list grows only when a read has brought a value,
                // and its size can be used to wait for the next one.
                if (!v.isLoading() && v.hasValue()) values << v.value();
            },
            true);
    }
    void TearDown() override {
        // Whatever store a test ended in, the client is left naming the first store again before
        // the base class tears down.
        w.carolClient->setHeader("x-store-id", w.s1.toUtf8());
        TablesLive::TearDown();
    }
    // The listeners made by collect() are tied to this object, so they last beyond the call that
    // made them.
    QObject guard;
};

TEST_F(Cells, AfterAStoreSwitchTheFirstValueIsAFreshReadOfTheNewStore) {
    seedZone(w.s1, "Khu S1");
    seedZone(w.s2, "Khu S2");
    useRepository(50);
    signIn(w.s1);
    QList<QList<BanZoneModel>> values;
    collect(app::ban::banZonesProvider, values);
    // A second value shows that the repeated reads are running, so the switch below happens in the
    // middle of them and not after a single read.
    ASSERT_TRUE(waitUntil([&] { return values.size() >= 2; }));
    for (const BanZoneModel &z : values.last()) EXPECT_EQ(z.storeId, w.s1);

    // The position of the first value to come after the switch: with 2 values so far, values[2] is
    // the one checked. Looking at last() instead could miss a stale first value that a later read
    // had already replaced.
    const qsizetype before = values.size();
    signIn(w.s2);
    ASSERT_TRUE(waitUntil([&] { return values.size() > before; }));
    // Without this, an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(values[before].isEmpty());
    for (const BanZoneModel &z : values[before]) EXPECT_EQ(z.storeId, w.s2) << "never the old store's list";

    env.container().notifier(app::sessionProvider).clear();
    ASSERT_TRUE(waitUntil([&] { return values.last().isEmpty(); })) << "signed out: an empty list";
}

// Read again for the same store (after a write of this device), the floor's tables and sessions keep their lists
// until the new ones come, so the floor is not emptied meanwhile; read for another store, they hold nothing of the
// last one's.
TEST_F(Cells, TheFloorsListsStayWhileTheyReadAgainButNotAcrossAStoreSwitch) {
    const QString table = seedFloorTable(w.s1, "Bàn S1");
    seedFloorTable(w.s2, "Bàn S2");
    // Only the first store's table gets an open session, so finding that table's id among the
    // sessions later on means data of the first store.
    runSync(alice.openSession(table, 2));
    // With ten-minute waits, the reads below come from the invalidation and the store switch, not
    // from the timer.
    useRepository(600000);
    signIn(w.s1);
    QList<QList<app::ban::BanTableModel>> tables;
    QList<QHash<QString, app::ban::BanSessionModel>> sessions;
    collect(app::ban::allBanTablesProvider, tables);
    collect(app::ban::activeSessionsProvider, sessions);
    ASSERT_TRUE(waitUntil([&] { return !tables.isEmpty() && !sessions.isEmpty(); }));
    ASSERT_TRUE(sessions.last().contains(table));
    // Comparing the set of store ids with a single store checks two things at once: a foreign row
    // adds a second id, and an empty list gives an empty set, which does not match either.
    const auto tablesOf = [](const QList<app::ban::BanTableModel> &list) {
        QSet<QString> stores;
        for (const app::ban::BanTableModel &t : list) stores << t.storeId;
        return stores;
    };
    ASSERT_EQ(tablesOf(tables.last()), QSet<QString>{w.s1});

    env.container().invalidate(app::ban::allBanTablesProvider);
    env.container().invalidate(app::ban::activeSessionsProvider);
    // Read straight after the invalidation, with no wait between, to catch the cells while the new
    // read is still under way: loading, yet holding the old list.
    const auto reread = env.container().read(app::ban::allBanTablesProvider);
    const auto rereadSessions = env.container().read(app::ban::activeSessionsProvider);
    EXPECT_TRUE(reread.isLoading() && reread.hasValue());
    EXPECT_TRUE(rereadSessions.isLoading() && rereadSessions.hasValue());
    // A failed EXPECT does not end the test, so the value is only taken when there is one.
    if (reread.hasValue()) { EXPECT_EQ(tablesOf(reread.value()), QSet<QString>{w.s1}); }
    if (rereadSessions.hasValue()) { EXPECT_TRUE(rereadSessions.value().contains(table)); }

    const qsizetype before = tables.size(), sessionsBefore = sessions.size();
    signIn(w.s2);
    const auto switched = env.container().read(app::ban::allBanTablesProvider);
    const auto switchedSessions = env.container().read(app::ban::activeSessionsProvider);
    // Right after the switch a cell may have no value yet, or already the new store's; what it may
    // not have is a list with the first store's tables.
    EXPECT_TRUE(!switched.hasValue() || tablesOf(switched.value()) == QSet<QString>{w.s2});
    // The sessions are keyed by table id, so the first store's table serves as the mark of old
    // data.
    EXPECT_TRUE(!switchedSessions.hasValue() || !switchedSessions.value().contains(table));
    // Both lists have to grow, as the two cells read independently and either may finish first.
    ASSERT_TRUE(waitUntil([&] { return tables.size() > before && sessions.size() > sessionsBefore; }));
    EXPECT_EQ(tablesOf(tables.last()), QSet<QString>{w.s2});
    EXPECT_FALSE(sessions.last().contains(table));
}

TEST_F(Cells, InvalidatingASessionsItemsReadsAgainAtOnce) {
    useRepository(600000);
    signIn(w.s1);
    const QString session = runSync(alice.openSession(seedFloorTable(w.s1), 2)).id;
    QList<QList<BanSessionItemModel>> values;
    collect(app::ban::sessionItemsProvider(session), values);
    ASSERT_TRUE(waitUntil([&] { return !values.isEmpty(); }));
    // The session has no lines yet. This is the starting point that makes a non-empty list below
    // proof of a second read.
    EXPECT_TRUE(values.last().isEmpty());

    const QString product = seedProduct(w.s1, "Trà đá");
    // Written through `alice`, not through the repository the cells use, so the cell learns of the
    // new line from the invalidation that follows.
    runSync(alice.addSessionItems({SessionItemToAdd{product, "Trà đá", 5000, 2, std::nullopt, std::nullopt}}, session));
    env.container().invalidate(app::ban::sessionItemsProvider(session));
    ASSERT_TRUE(waitUntil([&] { return !values.last().isEmpty(); })) << "not after the 10-minute wait";
    EXPECT_EQ(values.last()[0].productName, "Trà đá");
    // The line carries the name of the one who added it, although the cell reads as Carol.
    EXPECT_EQ(values.last()[0].addedBy, "Alice");
}

TEST_F(Cells, OptionAndToppingCellsReadInOrderAndEndWhenUnwatched) {
    useRepository(50);
    signIn(w.s1);
    const QString product = seedProduct(w.s1, "Trà sữa");
    // In descending order "Đường" comes before "Đá", and within "Đá" position 2 comes before 0.
    // The inactive option has position 5, so it would lead its group if it were not left out.
    for (const auto &[group, name, order, active] :
         {std::tuple{"Đá", "Ít đá", "0", "true"}, std::tuple{"Đá", "Nhiều đá", "2", "true"},
          std::tuple{"Đường", "Ít đường", "1", "true"}, std::tuple{"Đá", "Đã tắt", "5", "false"}})
        query(
            QStringLiteral("INSERT INTO public.product_modifiers (product_id, group_name, name, sort_order, is_active)"
                           " VALUES ($1, $2, $3, $4::integer, $5::boolean) RETURNING id"),
            {product, group, name, order, active});
    const QString pearl = seedProduct(w.s1, "Trân châu");
    const QString jelly = seedProduct(w.s1, "Thạch");
    const QString gone = seedProduct(w.s1, "Pudding");
    // Marked as deleted but still linked below, so the link alone must not be enough to list it.
    query(QStringLiteral("UPDATE public.products SET is_deleted = true WHERE id = $1 RETURNING id"), {gone});
    // The links are made in another order than the products (jelly before pearl, though pearl was
    // created first), so the expected result follows the links and not the products' creation.
    for (const QString &topping : {jelly, gone, pearl})
        query(QStringLiteral("INSERT INTO public.product_topping_links (product_id, topping_id) VALUES ($1, $2)"
                             " RETURNING product_id"),
              {product, topping});

    QStringList options;
    {
        // Lives only in this block. Its destruction at the closing brace ends the watch, which the
        // check after the block depends on.
        QObject watcher;
        env.container().watch(&watcher, app::ban::productModifiersProvider(product),
                              [&options](const AsyncValue<QList<Json>> &v) {
                                  if (!v.hasValue()) return;
                                  // The cell reads every 50 ms, so the names are started afresh
                                  // for each value; otherwise a repeated read would list them
                                  // twice.
                                  options.clear();
                                  for (const Json &row : v.value())
                                      options << QString::fromStdString(row["name"].get<std::string>());
                              });
        ASSERT_TRUE(waitUntil([&] { return !options.isEmpty(); }));
        EXPECT_EQ(options, (QStringList{"Ít đường", "Nhiều đá", "Ít đá"})) << "group, then position, both descending";
    }
    // Waited for, not checked at once, since the cell need not be gone the moment its watcher is.
    EXPECT_TRUE(waitUntil([&] { return !env.container().exists(app::ban::productModifiersProvider(product)); }))
        << "the option cell ends when nobody watches it";

    {
        QObject watcher;
        QStringList toppings;
        env.container().watch(&watcher, app::ban::productToppingLinksProvider(product),
                              [&toppings](const AsyncValue<QList<Json>> &v) {
                                  if (!v.hasValue()) return;
                                  for (const Json &row : v.value())
                                      toppings << QString::fromStdString(row["name"].get<std::string>());
                              });
        ASSERT_TRUE(waitUntil([&] { return !toppings.isEmpty(); }));
        EXPECT_EQ(toppings, (QStringList{"Thạch", "Trân châu"})) << "link order, hidden toppings left out";
    }
    EXPECT_TRUE(waitUntil([&] { return !env.container().exists(app::ban::productToppingLinksProvider(product)); }));
}

} // namespace
