// The floor's back-end guards: zone and table writes need "ban.manage_structure", a zone or table with guests
// cannot be removed (nor deleted, nor one that has served), and the unsent quantity steps of several devices all
// count.
#include "TablesWorld.h"


using namespace tableslive;
using app::ban::BanRepository;
using app::ban::BanTableModel;
using app::ban::BanZoneModel;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Adds to the TablesLive world a zone builder, an open session written by SQL, and a way to set
// what carol's role may do. The guards themselves are tried through the repository or a raw REST
// delete, so a refusal comes from the call under test and not from its preparation.
class FloorGuards : public TablesLive {
protected:
    // Only fills the model, with a fresh id. Nothing is stored until a test passes it to
    // upsertZone, so carol and alice can try the very same zone in turn.
    BanZoneModel newZone(const QString &store) {
        BanZoneModel z;
        z.id = newId();
        z.storeId = store;
        z.name = QStringLiteral("Sân thượng");
        return z;
    }
    QString openSessionOn(const QString &store, const QString &tableId) {
        return scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id, status, guest_count)"
                                     " VALUES ($1, $2, 'open', 2) RETURNING id"),
                      {store, tableId});
    }
    // The settings key is built from the role carol holds in the store, so she must be a member
    // there: without a role the subquery is null and so is the whole key. The JSON list in keys
    // replaces the earlier one as a whole, which is how "[]" takes a grant back.
    void grantWaiters(const QString &store, const QString &keys) {
        query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'action_perms_' ||"
                             " (SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = $2), $3)"
                             " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING key"),
              {store, w.carol, keys});
    }
};

TEST_F(FloorGuards, StructureWritesNeedThePermission) {
    const BanZoneModel zone = newZone(w.s1);
    const Refusal refused = refusalOf(carol.upsertZone(zone));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.message, QString::fromUtf8("Bạn không có quyền sửa khu vực và bàn"));
    // The refusal must leave nothing behind; the status alone would not show a row written before
    // the 403.
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_zones WHERE id = $1", {zone.id}), "0");

    // Alice writes the zone so that carol's next attempts concern a real zone and can fail only
    // for want of the permission.
    runSync(alice.upsertZone(zone));
    BanTableModel table;
    table.id = newId();
    table.storeId = w.s1;
    table.zoneId = zone.id;
    table.name = QStringLiteral("Bàn 1");
    EXPECT_EQ(refusalOf(carol.upsertTable(table)).status, 403);
    EXPECT_EQ(refusalOf(carol.deactivateZone(zone.id)).status, 403);

    // The setting changes in the database while carol keeps the same client, so the grant has to
    // count from her next request on.
    grantWaiters(w.s1, QStringLiteral("[\"ban.manage_structure\"]"));
    runSync(carol.upsertTable(table));
    EXPECT_EQ(scalar("SELECT name FROM public.ban_dining_tables WHERE id = $1", {table.id}), QString::fromUtf8("Bàn 1"));
    grantWaiters(w.s1, QStringLiteral("[]"));
    EXPECT_EQ(refusalOf(carol.deactivateTable(table.id)).status, 403);
    EXPECT_EQ(scalar("SELECT is_active FROM public.ban_dining_tables WHERE id = $1", {table.id}), "t");

    // Opening a table and the counter's takeaway table are not structure writes.
    const app::ban::BanSessionModel opened = runSync(carol.openSession(table.id, 2));
    EXPECT_EQ(opened.tableId, table.id);
}

// The order of the steps matters: the same hard deletes are refused for the guests while the
// session is open, and for the history once it is closed.
TEST_F(FloorGuards, ATableOrZoneWithGuestsIsNotRemoved) {
    const QString zone = seedZone(w.s1, "Khu có khách");
    const QString busy = seedTable(w.s1, zone, "Bàn bận");
    const QString free = seedTable(w.s1, zone, "Bàn rảnh");
    const QString session = openSessionOn(w.s1, busy);

    const QString message = QString::fromUtf8("Bàn đang có khách, không thể xoá.");
    const Refusal table = refusalOf(alice.deactivateTable(busy));
    EXPECT_EQ(table.status, 409);
    EXPECT_EQ(table.message, message);
    const Refusal whole = refusalOf(alice.deactivateZone(zone));
    EXPECT_EQ(whole.status, 409);
    EXPECT_EQ(whole.message, message);
    // Both tables are still active, so the refused zone removal did not hide the free one on its
    // way.
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_dining_tables WHERE zone_id = $1 AND is_active", {zone}), "2");

    // A hard delete over REST follows the same guard, and never takes a table's history with it.
    const auto remove = [&](const char *table, const QString &id) {
        // Goes past BanRepository with alice's own client, so the refusal is the back end's and
        // not a check in the app.
        platform::backend::QueryBuilder q = w.aliceClient->from(QString::fromLatin1(table));
        q.delete_().eq(QStringLiteral("id"), id.toStdString());
        return refusalOf(q.execute());
    };
    const QString history = QString::fromUtf8("Bàn đã có lịch sử phục vụ, không xoá được. Hãy ẩn bàn thay vì xoá.");
    for (const auto &[table, id] : {std::pair{"ban_dining_tables", busy}, std::pair{"ban_zones", zone}}) {
        SCOPED_TRACE(table);
        const Refusal r = remove(table, id);
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, message);
    }
    // Tables are only hidden: a table that never served is not deleted for good either.
    const QString unused = seedTable(w.s1, zone, "Bàn mới");
    // The status is 403 here, not 409: no guest or history stands in the way, the delete itself is
    // not allowed.
    const Refusal never = remove("ban_dining_tables", unused);
    EXPECT_EQ(never.status, 403);
    EXPECT_EQ(never.message, QString::fromUtf8("Không xoá hẳn được bàn; hãy ẩn bàn thay vì xoá."));
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_dining_tables WHERE id = $1", {unused}), "1");

    // Works while the neighbouring table still has guests, as the guard looks at the table and not
    // at its zone.
    runSync(alice.deactivateTable(free));
    runSync(alice.closeSession(session));
    for (const auto &[table, id] : {std::pair{"ban_dining_tables", busy}, std::pair{"ban_zones", zone}}) {
        SCOPED_TRACE(table);
        const Refusal r = remove(table, id);
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, history);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_sessions WHERE id = $1", {session}), "1");
    // The unused table is still active when the zone is hidden: only guests hold a zone back, not
    // its remaining tables.
    runSync(alice.deactivateTable(busy));
    runSync(alice.deactivateZone(zone));
    EXPECT_EQ(scalar("SELECT is_active FROM public.ban_zones WHERE id = $1", {zone}), "f");
}

TEST_F(FloorGuards, QuantityStepsFromTwoDevicesAllCount) {
    const QString tableId = seedFloorTable(w.s1);
    const QString session = openSessionOn(w.s1, tableId);
    const QString product = seedProduct(w.s1, "Trà đá");
    const QString lineId = seedLine(w.s1, session, product, "Trà đá");

    // Ten taps on each device, sent without waiting for one another.
    QList<std::shared_ptr<testsupport::detail::RunState<double>>> taps;
    // Every tap sends a step and not a new total, so the order of arrival does not matter: from 1,
    // twenty steps up and one down give 1 + 20 - 1 = 20. Totals worked out on each device would
    // overwrite one another.
    for (int i = 0; i < 10; ++i) {
        taps << start(alice.changeSessionItemQty(lineId, 1));
        taps << start(carol.changeSessionItemQty(lineId, 1));
    }
    taps << start(carol.changeSessionItemQty(lineId, -1));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &t : taps)
            if (!t->done) return false;
        return true;
    }));
    for (const auto &t : taps) EXPECT_FALSE(t->err) << "every tap is taken";
    EXPECT_EQ(scalar("SELECT quantity::text FROM public.ban_session_items WHERE id = $1", {lineId}), "20");
    // The subtotal must follow the quantity: 20 at 10000 each.
    EXPECT_EQ(scalar("SELECT subtotal::text FROM public.ban_session_items WHERE id = $1", {lineId}), "200000");

    // Taken as it stands, 1.5 - 1 would leave 0.5 and keep the row, so both the returned 0 and the
    // missing row are checked.
    query("UPDATE public.ban_session_items SET quantity = 1.5 WHERE id = $1 RETURNING id", {lineId});
    EXPECT_DOUBLE_EQ(runSync(alice.changeSessionItemQty(lineId, -1)), 0.0) << "1.5 counts as 1: minus removes it";
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_session_items WHERE id = $1", {lineId}), "0");

    LineSeed sentSeed;
    sentSeed.status = QStringLiteral("da_gui");
    const QString sent = seedLine(w.s1, session, product, "Trà đá", sentSeed);
    // The quantity call yields a double while a Task<> is wanted here, so a small coroutine awaits
    // it and drops the value. It takes repo and id by value, because the coroutine's frame then
    // owns them for as long as it runs.
    const Refusal refused = refusalOf(
        [](BanRepository repo, QString id) -> QCoro::Task<> { co_await repo.changeSessionItemQty(id, 1); }(alice, sent));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.message, QString::fromUtf8("Món đã gửi bếp, không đổi được số lượng"));

    const QString a = seedLine(w.s1, session, product, "Trà đá");
    const QString b = seedLine(w.s1, session, product, "Trà đá");
    // The sent line is in the list on purpose: the call succeeds and passes over it.
    runSync(alice.removeSessionItems({a, b, sent}));
    // A leftover unsent row would add its status after a comma, so the single value also proves
    // that one row remains.
    EXPECT_EQ(scalar("SELECT string_agg(kitchen_status, ',') FROM public.ban_session_items WHERE session_id = $1",
                     {session}),
              "da_gui")
        << "only the unsent rows go";
}

} // namespace
