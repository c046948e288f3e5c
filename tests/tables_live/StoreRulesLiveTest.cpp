// What the back end enforces for every device: order numbers from one counter, another store's member refused
// by every function and reading nothing, and the void tables written by the back end alone, append-only.
#include "TablesWorld.h"

#include <QSet>

using namespace tableslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class StoreRules : public TablesLive {};

Json args(std::initializer_list<std::pair<const char *, Json>> members) {
    Json a = Json::object();
    for (const auto &[k, v] : members) a[k] = v;
    return a;
}

TEST_F(StoreRules, FiftyOrderNumbersAtOnceAreDistinctAndInSequence) {
    const QString store = newStoreOfAlice();
    const auto client = clientOf(w.aliceToken, store);
    QList<std::shared_ptr<testsupport::detail::RunState<Json>>> calls;
    for (int i = 0; i < 50; ++i) {
        calls << start(callAs(client.get(), "next_order_number",
                              args({{"p_store_id", store.toStdString()}, {"p_local_date", "2025-03-07"}})));
    }
    ASSERT_TRUE(waitUntil([&] { return std::all_of(calls.begin(), calls.end(), [](auto &c) { return c->done; }); }));
    QSet<QString> numbers, expected;
    for (const auto &c : calls) {
        ASSERT_FALSE(c->err);
        numbers << QString::fromStdString(c->out->get<std::string>());
    }
    for (int n = 1; n <= 50; ++n) expected << QStringLiteral("VL-20250307-%1").arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(numbers, expected);

    const Json nextDay = runSync(callAs(client.get(), "next_order_number",
                                        args({{"p_store_id", store.toStdString()}, {"p_local_date", "2025-03-08"}})));
    EXPECT_EQ(nextDay, "VL-20250308-001");
    db().query(QStringLiteral("UPDATE private.order_number_counters SET last_number = 999 WHERE store_id = $1"
                              " AND local_date = '2025-03-08' RETURNING last_number"),
               {store});
    const Json thousandth =
        runSync(callAs(client.get(), "next_order_number",
                       args({{"p_store_id", store.toStdString()}, {"p_local_date", "2025-03-08"}})));
    EXPECT_EQ(thousandth, "VL-20250308-1000") << "never cut to three digits";
}

TEST_F(StoreRules, AnotherStoresMemberIsRefusedEverywhereAndReadsNothing) {
    // S1's floor, a session with a line, a round with a line and a void log.
    const QString table = seedFloorTable(w.s1);
    const QString session = runSync(alice.openSession(table, 2)).id;
    const QString product = seedProduct(w.s1, "Chè");
    const QString line = seedLine(w.s1, session, product, "Chè");
    const QString ticket = newId();
    runSync(alice.sendKitchenRound(ticket, session, {line}, "Bàn 1", "Tầng 1"));
    const QString ticketLine =
        scalar(QStringLiteral("SELECT id FROM public.kitchen_ticket_items WHERE ticket_id = $1"), {ticket});
    query(QStringLiteral(
              "INSERT INTO public.ban_session_void_logs (store_id, session_id, product_name) VALUES ($1, $2, 'Chè')"
              " RETURNING id"),
          {w.s1, session});

    const std::string s1 = w.s1.toStdString();
    const struct {
        const char *function;
        Json args;
    } calls[] = {
        {"open_table_session",
         args({{"p_session_id", newId().toStdString()}, {"p_table_id", table.toStdString()}, {"p_guest_count", 2}})},
        {"add_session_items",
         args({{"p_store_id", s1}, {"p_session_id", session.toStdString()}, {"p_items", Json::array()}})},
        {"send_kitchen_round", args({{"p_ticket_id", newId().toStdString()},
                                     {"p_session_id", session.toStdString()},
                                     {"p_item_ids", Json::array({line.toStdString()})},
                                     {"p_table_label", "x"},
                                     {"p_zone_label", "x"}})},
        {"transfer_table_session",
         args({{"p_session_id", session.toStdString()}, {"p_target_table_id", seedFloorTable(w.s1).toStdString()}})},
        {"ensure_takeaway_table", args({{"p_store_id", s1}})},
        {"next_order_number", args({{"p_store_id", s1}, {"p_local_date", "2025-03-07"}})},
        {"set_kitchen_ticket_status", args({{"p_ticket_id", ticket.toStdString()}, {"p_status", "xong"}})},
        {"reopen_kitchen_ticket", args({{"p_ticket_id", ticket.toStdString()}})},
        {"toggle_kitchen_item_done", args({{"p_item_id", ticketLine.toStdString()}, {"p_done", true}})},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.function);
        const Refusal r = refusalOf(callAs(w.bobClient.get(), c.function, c.args));
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.code, "42501");
        EXPECT_EQ(r.message, "Bạn không phải thành viên của quán này");
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.kitchen_tickets WHERE id = $1"), {ticket}), "cho");

    // Bob's own store in the call does not reach S1's session either.
    const Refusal ownStore = refusalOf(callAs(w.bobClient.get(), "add_session_items",
                                              args({{"p_store_id", w.s2.toStdString()},
                                                    {"p_session_id", session.toStdString()},
                                                    {"p_items", Json::array()}})));
    EXPECT_EQ(ownStore.status, 409);

    const auto bobNamingS1 = clientOf(w.bobToken, w.s1);
    for (BackendClient *client : {w.bobClient.get(), bobNamingS1.get()}) {
        for (const char *t : {"ban_zones", "ban_dining_tables", "ban_sessions", "ban_session_items", "kitchen_tickets",
                              "kitchen_ticket_items", "ban_session_void_logs", "void_audit_logs", "staff_members"}) {
            SCOPED_TRACE(t);
            platform::backend::QueryBuilder read = client->from(QString::fromLatin1(t));
            read.select().eq(QStringLiteral("store_id"), s1);
            EXPECT_EQ(runSync(read.execute()), Json::array());
        }
    }
    platform::backend::QueryBuilder insert = w.bobClient->from(QStringLiteral("ban_zones"));
    insert.insert(args({{"store_id", s1}, {"name", "Lấn sân"}}));
    EXPECT_EQ(refusalOf(insert.execute()).code, "42501");
}

TEST_F(StoreRules, VoidRecordsAreWrittenOnlyByTheBackEnd) {
    const QString session = runSync(alice.openSession(seedFloorTable(w.s1), 2)).id;
    platform::backend::QueryBuilder log = w.aliceClient->from(QStringLiteral("ban_session_void_logs"));
    log.insert(args({{"store_id", w.s1.toStdString()},
                     {"session_id", session.toStdString()},
                     {"table_label", "Bàn 1"},
                     {"product_name", "Phở"},
                     {"action", "reduce_qty"},
                     {"old_qty", 3},
                     {"new_qty", 1}}));
    EXPECT_EQ(refusalOf(log.execute()).code, "42501") << "even the owner";

    const QString logId = scalar(QStringLiteral("INSERT INTO public.ban_session_void_logs (store_id, session_id,"
                                                " product_name, created_at) VALUES ($1, $2, 'Phở', '2000-01-01')"
                                                " RETURNING id"),
                                 {w.s1, session});
    EXPECT_EQ(scalar(QStringLiteral("SELECT created_at > now() - interval '1 minute' FROM public.ban_session_void_logs"
                                    " WHERE id = $1"),
                     {logId}),
              "t")
        << "the server's time";
    const QString auditId = newId();
    query(QStringLiteral("INSERT INTO public.void_audit_logs (id, store_id, void_type) VALUES ($1, $2, 'void_item')"
                         " RETURNING id"),
          {auditId, w.s1});

    for (const char *t : {"ban_session_void_logs", "void_audit_logs"}) {
        SCOPED_TRACE(t);
        const std::string id = (std::string(t) == "void_audit_logs" ? auditId : logId).toStdString();
        platform::backend::QueryBuilder update = w.aliceClient->from(QString::fromLatin1(t));
        update.update(args({{"reason", "sửa"}})).eq(QStringLiteral("id"), id);
        EXPECT_EQ(refusalOf(update.execute()).code, "42501");
        platform::backend::QueryBuilder remove = w.aliceClient->from(QString::fromLatin1(t));
        remove.delete_().eq(QStringLiteral("id"), id);
        EXPECT_EQ(refusalOf(remove.execute()).code, "42501");
        platform::backend::QueryBuilder read = w.carolClient->from(QString::fromLatin1(t));
        read.select().eq(QStringLiteral("id"), id);
        EXPECT_EQ(runSync(read.execute()).size(), 1u) << "other members of the store read them";
    }
}

} // namespace
