// Zones and tables against the real back end: the zone order and the takeaway rows left out of it, each store's
// own takeaway zone and table, the tables' natural order, and the floor writes.
#include "TablesWorld.h"

#include "modules/ban/models/BanZoneModel.h"

#include <QStringList>

using namespace tableslive;
using app::ban::BanTableModel;
using app::ban::BanZoneModel;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Keeps the order it is given, so comparing the result with a list checks order, missing rows and
// extra rows together.
QStringList namesOf(const QList<BanZoneModel> &zones) {
    QStringList names;
    for (const BanZoneModel &z : zones) names << z.name;
    return names;
}

QStringList namesOf(const QList<BanTableModel> &tables) {
    QStringList names;
    for (const BanTableModel &t : tables) names << t.name;
    return names;
}

class Floor : public TablesLive {};

TEST_F(Floor, ZonesComeHighestSortOrderFirstWithoutTheTakeawayZones) {
    // A new store, so the exact lists expected below hold nothing but the rows seeded here.
    const QString store = newStoreOfAlice();
    const auto client = clientOf(w.aliceToken, store);
    // Hides the fixture's `alice` for this test: the same person, but working in the new store.
    app::ban::BanRepository alice{client.get(), fast};
    // getZones(), getAllTables() and ensureTakeawayTable() are not told a store, so the current
    // one has to be this store. The watch below is given its store by argument.
    testsupport::FixedStoreSource::install(store);
    // A zone without a position is not the same as one at 0: it comes last, after "Không".
    seedZone(store, "Không số", std::nullopt);
    seedZone(store, "Một", 1);
    seedZone(store, "Không", 0);
    seedZone(store, "Hai", 2);
    // With position 5 this zone would come first if hidden zones were listed.
    seedZone(store, "Đã ẩn", 5, false);
    runSync(alice.ensureTakeawayTable());
    // A second takeaway zone, under an id of its own, beside the one ensureTakeawayTable() made.
    // At position 99 it would head the list if it were not left out.
    db().query(QStringLiteral("INSERT INTO public.ban_zones (id, store_id, name, sort_order) VALUES"
                              " ('00000000-0000-0000-0001-000000000001', $1, 'Bán mang đi', 99) RETURNING id"),
               {store});

    EXPECT_EQ(namesOf(runSync(alice.getZones())), (QStringList{"Hai", "Một", "Không", "Không số"}));

    QList<QList<BanZoneModel>> seen;
    platform::Subscription sub = alice.watchZonesOf(store).listen([&](QList<BanZoneModel> z) { seen << z; });
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; })) << "a first read at once, then one per interval";
    EXPECT_EQ(namesOf(seen.first()), (QStringList{"Hai", "Một", "Không", "Không số"}));

    const QList<BanTableModel> tables = runSync(alice.getAllTables());
    // Only the takeaway zones are left out of their list; the table made with them is not.
    ASSERT_EQ(tables.size(), 1) << "the takeaway table is in the table list";
    EXPECT_EQ(tables[0].name, "Mang đi");
    EXPECT_EQ(tables[0].capacity, 1);
}

TEST_F(Floor, EachStoreHasItsOwnTakeawayZoneAndTable) {
    // Made while the current store is still the first one. The source is switched below before
    // `bob` asks, so each call makes the pair for its own store.
    const app::ban::TakeawayTable one = runSync(alice.ensureTakeawayTable());
    testsupport::FixedStoreSource::install(w.s2);
    const app::ban::TakeawayTable two = runSync(bob.ensureTakeawayTable());
    // Asking again must give the table that is already there, not a second one.
    const app::ban::TakeawayTable again = runSync(bob.ensureTakeawayTable());

    EXPECT_EQ(one.zoneId, app::ban::takeawayZoneIdOf(w.s1)) << "the device computes the same id as the back end";
    EXPECT_EQ(one.tableId, app::ban::takeawayTableIdOf(w.s1));
    EXPECT_EQ(two.zoneId, app::ban::takeawayZoneIdOf(w.s2));
    EXPECT_NE(one.zoneId, two.zoneId);
    EXPECT_NE(one.tableId, two.tableId);
    EXPECT_EQ(again.tableId, two.tableId);
    // The comparison in ORDER BY is true for the first store, and true sorts first when
    // descending, so rows[0] belongs to that store whatever the ids are.
    const Json rows =
        db().query(QStringLiteral("SELECT z.store_id, z.name, z.color_value, z.sort_order, t.name AS table_name,"
                                  " t.label, t.seats, t.shape FROM public.ban_dining_tables t"
                                  " JOIN public.ban_zones z ON z.id = t.zone_id WHERE t.id IN ($1, $2)"
                                  " ORDER BY z.store_id = $3 DESC"),
                   {one.tableId, two.tableId, w.s1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["store_id"], w.s1.toStdString());
    EXPECT_EQ(rows[1]["store_id"], w.s2.toStdString());
    for (const Json &r : rows) {
        EXPECT_EQ(r["name"], "Bán mang đi");
        // Larger than 2147483647, so it does not fit a signed 32-bit number; hence the LL.
        EXPECT_EQ(r["color_value"], 4293418272LL);
        EXPECT_EQ(r["sort_order"], 99);
        EXPECT_EQ(r["table_name"], "Mang đi");
        EXPECT_EQ(r["label"], "Mang đi");
        EXPECT_EQ(r["seats"], 1);
        EXPECT_EQ(r["shape"], "rect");
    }
}

TEST_F(Floor, TablesListInNaturalNameOrder) {
    const QString store = newStoreOfAlice();
    const QString zone = seedZone(store, "Sân");
    const auto client = clientOf(w.aliceToken, store);
    app::ban::BanRepository alice{client.get(), fast};
    // Seeded out of order. The numbers count by value, so 9 comes before 10 and 01 before 2; "10"
    // comes before "10A", and a name without a number follows the "Bàn" ones. The 21-digit number
    // is too big for a 64-bit integer, yet still has to sort after 10.
    for (const char *name : {"Bàn 10", "Bàn 2", "Bàn 10A", "Bàn 9", "Bàn 01", "VIP", "Bàn 123456789012345678901"})
        seedTable(store, zone, name);
    seedTable(store, zone, "Bàn ẩn", false);

    QList<QList<BanTableModel>> seen;
    platform::Subscription sub = alice.watchAllTablesOf(store).listen([&](QList<BanTableModel> t) { seen << t; });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    // The very first list is checked, so the order has to be right from the start.
    EXPECT_EQ(namesOf(seen.first()),
              (QStringList{"Bàn 01", "Bàn 2", "Bàn 9", "Bàn 10", "Bàn 10A", "Bàn 123456789012345678901", "VIP"}));
}

TEST_F(Floor, ZoneAndTableWritesKeepTheirColumns) {
    const QString store = newStoreOfAlice();
    const auto client = clientOf(w.aliceToken, store);
    app::ban::BanRepository alice{client.get(), fast};
    testsupport::FixedStoreSource::install(store);
    BanZoneModel zone;
    zone.id = newId();
    zone.storeId = store;
    zone.name = "Sân thượng";
    // Stored as "#ABCDEF" below: the top byte, 80, is dropped and the other three are written as
    // hex, while color_value stays null.
    zone.colorValue = 0x80ABCDEF;
    zone.sortOrder = 3;
    runSync(alice.upsertZone(zone));
    // Renamed before the row is read back, so the colour checks also show that a rename leaves the
    // colour alone.
    runSync(alice.updateZoneName(zone.id, "Sân trước"));

    BanTableModel table;
    table.id = newId();
    table.zoneId = zone.id;
    table.storeId = store;
    table.name = "Bàn 7";
    table.capacity = 6;
    runSync(alice.upsertTable(table));

    const Json z = db().query(QStringLiteral("SELECT * FROM public.ban_zones WHERE id = $1"), {zone.id}).at(0);
    EXPECT_EQ(z["name"], "Sân trước");
    EXPECT_EQ(z["color"], "#ABCDEF");
    EXPECT_TRUE(z["color_value"].is_null());
    const Json t = db().query(QStringLiteral("SELECT * FROM public.ban_dining_tables WHERE id = $1"), {table.id}).at(0);
    EXPECT_EQ(t["capacity"], 6);
    // No position was set on the model above, so 100 and 100 are what a new table gets by default.
    EXPECT_EQ(t["pos_x"], 100);
    EXPECT_EQ(t["pos_y"], 100);
    EXPECT_TRUE(t["label"].is_null());

    runSync(alice.deactivateTable(table.id));
    runSync(alice.deactivateZone(zone.id));
    // The store had just this one zone and table, so both lists are empty once the two are
    // deactivated.
    EXPECT_TRUE(runSync(alice.getZones()).isEmpty());
    EXPECT_TRUE(runSync(alice.getAllTables()).isEmpty());

    // A new id makes this a new table and not a change to the deactivated one. Its store is still
    // this test's, while the zone belongs to another store; that mismatch is what has to be
    // refused.
    table.id = newId();
    table.zoneId = seedZone(w.s2, "Của quán khác");
    EXPECT_FALSE(refusalOf(alice.upsertTable(table)).code.isEmpty()) << "a table never names another store's zone";
}

} // namespace
