// What the back end enforces for every device: order numbers from one counter, drawn only inside a sale, another
// store's member refused by every function and reading nothing, the void tables written by the back end alone,
// append-only, and sessions, sent lines and kitchen tickets changed only through the functions that own the change.
#include "TablesWorld.h"
#include "support/MemberClient.h"
#include "support/StoreDigest.h"

#include "core/permissions/OwnerOrManager.h"
#include "core/services/UserAuthService.h"

#include <QSet>

using namespace tableslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class StoreRules : public TablesLive {};

// Makes an object whatever the members are, also for an empty list, where a bare braced list
// leaves Json to choose between array and object. A name given twice keeps its last value.
Json args(std::initializer_list<std::pair<const char *, Json>> members) {
    Json a = Json::object();
    for (const auto &[k, v] : members) a[k] = v;
    return a;
}

// A counter sale of one tea at 20 000 đ on `day`, and its order number.
// (Built outside the coroutine: g++ 12 miscompiles string literals in its initializer lists there.)
Json counterSaleArgs(const QString &store, const QString &tea, const std::string &day) {
    // The order id is new on every call, so fifty calls are fifty sales. The expected total is the
    // one line's 1 × 20000, and the day goes into both the local date and the time of sale.
    return args({{"p_order_id", newId().toStdString()},
                 {"p_store_id", store.toStdString()},
                 {"p_lines", Json::array({args({{"id", newId().toStdString()},
                                                {"productId", tea.toStdString()},
                                                {"productName", "Trà đào"},
                                                {"quantity", 1},
                                                {"unitPrice", 20000}})})},
                 {"p_customer_id", nullptr},
                 {"p_coupon_id", nullptr},
                 {"p_points_used", 0},
                 {"p_payment_method", "cash"},
                 {"p_note", nullptr},
                 {"p_expected_total", 20000},
                 {"p_local_date", day},
                 {"p_sold_at", day + "T08:00:00Z"}});
}
// at() throws when the order or its number is absent, so an unexpected answer fails the test
// instead of passing on an empty number.
QString orderNumberOf(const Json &answer) {
    return QString::fromStdString(answer.at("order").at("order_number").get<std::string>());
}
// The texts are taken by value because the coroutine suspends at the call: a reference to a
// temporary, such as the std::string made from "2025-03-07", would dangle by the time it resumes.
// The client is a plain pointer and must outlive the task.
QCoro::Task<QString> counterSale(BackendClient *client, QString store, QString tea, std::string day) {
    const Json answer =
        co_await callAs(client, QStringLiteral("complete_counter_sale"), counterSaleArgs(store, tea, day));
    co_return orderNumberOf(answer);
}

// Uses a new store, whose counter has drawn nothing yet, so the numbers can be predicted from 001
// on.
TEST_F(StoreRules, FiftyOrderNumbersAtOnceAreDistinctAndInSequence) {
    const QString store = newStoreOfAlice();
    const auto client = clientOf(w.aliceToken, store);
    const QString tea = seedPricedProduct(store, "Trà đào", 20000);
    QList<std::shared_ptr<testsupport::detail::RunState<QString>>> sales;
    // All fifty sales are started before any is waited for, so they compete for the same counter
    // row.
    for (int i = 0; i < 50; ++i) sales << start(counterSale(client.get(), store, tea, "2025-03-07"));
    ASSERT_TRUE(waitUntil([&] { return std::all_of(sales.begin(), sales.end(), [](auto &c) { return c->done; }); }));
    // Sets, because the sales may finish in any order. A number drawn twice would make the set
    // smaller than fifty, and a skipped one would bring in a number beyond 050.
    QSet<QString> numbers, expected;
    for (const auto &c : sales) {
        // An ASSERT and not an EXPECT, because the next line dereferences the result.
        ASSERT_FALSE(c->err);
        numbers << *c->out;
    }
    // Pads to three digits, so 7 becomes 007.
    for (int n = 1; n <= 50; ++n) expected << QStringLiteral("VL-20250307-%1").arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(numbers, expected);

    // The counter is kept per store and day, so the next day starts again at 001.
    EXPECT_EQ(runSync(counterSale(client.get(), store, tea, "2025-03-08")), "VL-20250308-001");
    // Moves the day's counter to 999 directly instead of making hundreds of sales. The next number
    // is then 1000, the first one wider than the padding.
    db().query(QStringLiteral("UPDATE private.order_number_counters SET last_number = 999 WHERE store_id = $1"
                              " AND local_date = '2025-03-08' RETURNING last_number"),
               {store});
    EXPECT_EQ(runSync(counterSale(client.get(), store, tea, "2025-03-08")), "VL-20250308-1000")
        << "never cut to three digits";
}

// Calls the counter's function directly under three kinds of user, then makes two real sales. That
// those get 001 and 002 proves the six refused calls used up no number.
TEST_F(StoreRules, OrderNumbersAreDrawnOnlyInsideASale) {
    const QString store = newStoreOfAlice();
    // Carol becomes a member here, so her refusal cannot be explained by her standing outside the
    // store.
    query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                         " RETURNING id"),
          {w.carol, store});
    const auto aliceThere = clientOf(w.aliceToken, store);
    const auto carolThere = clientOf(w.carolToken, store);
    // The owner, a waiter and another store's owner, twice each: refused, and the day's counter untouched.
    for (BackendClient *client : {aliceThere.get(), carolThere.get(), w.bobClient.get()})
        for (int i = 0; i < 2; ++i) {
            const Refusal r =
                refusalOf(callAs(client, "next_order_number",
                                 args({{"p_store_id", store.toStdString()}, {"p_local_date", "2025-03-09"}})));
            EXPECT_EQ(r.status, 403);
            // 42501 is PostgreSQL's code for insufficient privilege.
            EXPECT_EQ(r.code, "42501");
            EXPECT_EQ(r.message, "Bạn không có quyền thực hiện thao tác này.");
        }
    // Checked before the first sale, while no row may exist for this store at all: a refused call
    // must not even create the day's counter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM private.order_number_counters WHERE store_id = $1"), {store}),
              "0");

    // A counter sale, then a table's checkout: the day's first two numbers.
    const QString tea = seedPricedProduct(store, "Trà đào", 20000);
    EXPECT_EQ(runSync(counterSale(aliceThere.get(), store, tea, "2025-03-09")), "VL-20250309-001");
    const QString session = scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id) VALUES ($1, $2)"
                                                  " RETURNING id"),
                                   {store, seedFloorTable(store)});
    // The line keeps the amounts it was seeded with, so the checkout below expects 10000 and not
    // the tea's 20000 from the menu. It is marked as sent already, without a kitchen round.
    seedLine(store, session, tea, "Trà đào", LineSeed{.status = QStringLiteral("da_gui")});
    const Json checkout = runSync(callAs(aliceThere.get(), "checkout_table_session",
                                         args({{"p_order_id", newId().toStdString()},
                                               {"p_session_id", session.toStdString()},
                                               {"p_payment_method", "cash"},
                                               {"p_customer_id", nullptr},
                                               {"p_points_used", 0},
                                               {"p_coupon_code", nullptr},
                                               {"p_surcharge", 0},
                                               {"p_expected_total", 10000},
                                               {"p_local_date", "2025-03-09"}})));
    // A table's checkout draws from the same counter as a counter sale, so it gets the next number
    // of the day.
    EXPECT_EQ(checkout.at("order").at("order_number"), "VL-20250309-002");
}

// Builds one real record of each kind in S1, then lets Bob, who owns another store, try every
// function on the list and every table. Functions and inserts must refuse him, while reads come
// back empty without an error.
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
    // Written through the test's own database connection, so that the empty read of this table
    // further down has a row to hide.
    query(QStringLiteral(
              "INSERT INTO public.ban_session_void_logs (store_id, session_id, product_name) VALUES ($1, $2, 'Chè')"
              " RETURNING id"),
          {w.s1, session});

    const std::string s1 = w.s1.toStdString();
    const struct {
        const char *function;
        // The ids are real ones of S1, so a refusal cannot come from an unknown id. Some calls
        // carry empty lists or meaningless labels, because membership has to be refused before the
        // rest is looked at.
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
    // The ticket still has its first status although the list asked for "xong", so the refusal
    // came before any change.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.kitchen_tickets WHERE id = $1"), {ticket}), "cho");

    // Bob's own store in the call does not reach S1's session either.
    const Refusal ownStore = refusalOf(callAs(w.bobClient.get(), "add_session_items",
                                              args({{"p_store_id", w.s2.toStdString()},
                                                    {"p_session_id", session.toStdString()},
                                                    {"p_items", Json::array()}})));
    // 409 and not 403: Bob is a member of the store he names, so he passes that check, and it is
    // the session that does not fit his store.
    EXPECT_EQ(ownStore.status, 409);

    // The same user with a client set to S1. The store a device claims to work for must not open
    // its rows, since membership decides.
    const auto bobNamingS1 = clientOf(w.bobToken, w.s1);
    for (BackendClient *client : {w.bobClient.get(), bobNamingS1.get()}) {
        for (const char *t : {"ban_zones", "ban_dining_tables", "ban_sessions", "ban_session_items", "kitchen_tickets",
                              "kitchen_ticket_items", "ban_session_void_logs", "void_audit_logs", "staff_members"}) {
            SCOPED_TRACE(t);
            platform::backend::QueryBuilder read = client->from(QString::fromLatin1(t));
            // Asks for S1's rows by name, so an empty answer means they are hidden from Bob and
            // not merely filtered out by his own store.
            read.select().eq(QStringLiteral("store_id"), s1);
            EXPECT_EQ(runSync(read.execute()), Json::array());
        }
    }
    platform::backend::QueryBuilder insert = w.bobClient->from(QStringLiteral("ban_zones"));
    insert.insert(args({{"store_id", s1}, {"name", "Lấn sân"}}));
    // A forbidden insert is an error, unlike the reads above, which quietly return nothing.
    EXPECT_EQ(refusalOf(insert.execute()).code, "42501");
}

// Checks both void tables from three sides: a member cannot insert, update or delete, the time of
// a log is set by the server, and members can still read the records.
TEST_F(StoreRules, VoidRecordsAreWrittenOnlyByTheBackEnd) {
    const QString session = runSync(alice.openSession(seedFloorTable(w.s1), 2)).id;
    platform::backend::QueryBuilder log = w.aliceClient->from(QStringLiteral("ban_session_void_logs"));
    // A complete and plausible record, so nothing but the missing right can be the reason for the
    // refusal.
    log.insert(args({{"store_id", w.s1.toStdString()},
                     {"session_id", session.toStdString()},
                     {"table_label", "Bàn 1"},
                     {"product_name", "Phở"},
                     {"action", "reduce_qty"},
                     {"old_qty", 3},
                     {"new_qty", 1}}));
    EXPECT_EQ(refusalOf(log.execute()).code, "42501") << "even the owner";

    // Inserted through the test's own connection with a date in 2000. The stored time must be from
    // within the last minute, so the value supplied has been replaced.
    const QString logId = scalar(QStringLiteral("INSERT INTO public.ban_session_void_logs (store_id, session_id,"
                                                " product_name, created_at) VALUES ($1, $2, 'Phở', '2000-01-01')"
                                                " RETURNING id"),
                                 {w.s1, session});
    // The boolean is read without a text cast and so comes back as "t", while itemColumn in the
    // sessions' tests casts it and gets "true".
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
        // Each table is tried with the id of a row it really holds. With an unknown id, a write
        // that matched nothing could look like a refusal.
        const std::string id = (std::string(t) == "void_audit_logs" ? auditId : logId).toStdString();
        platform::backend::QueryBuilder update = w.aliceClient->from(QString::fromLatin1(t));
        update.update(args({{"reason", "sửa"}})).eq(QStringLiteral("id"), id);
        // An explicit refusal is required, because an update that silently matched no row would
        // look like a success to the device.
        EXPECT_EQ(refusalOf(update.execute()).code, "42501");
        platform::backend::QueryBuilder remove = w.aliceClient->from(QString::fromLatin1(t));
        remove.delete_().eq(QStringLiteral("id"), id);
        EXPECT_EQ(refusalOf(remove.execute()).code, "42501");
        platform::backend::QueryBuilder read = w.carolClient->from(QString::fromLatin1(t));
        read.select().eq(QStringLiteral("id"), id);
        EXPECT_EQ(runSync(read.execute()).size(), 1u) << "other members of the store read them";
    }
}

// Everything the table service stores for a store, as one digest.
QString digestOf(const QString &store) {
    // Covers these four tables alone. A test that must also notice void records, orders or staff
    // records lists its own tables, as the one on the tables module does.
    return testsupport::storeDigest(store, testsupport::storeTables({"public.ban_sessions", "public.ban_session_items",
                                                                     "public.kitchen_tickets",
                                                                     "public.kitchen_ticket_items"}));
}

// A direct REST write: "PATCH" (values, filtered by id), "POST" (values) or "DELETE" (by id).
Refusal directWrite(BackendClient *client, const char *method, const char *table, const QString &id, const Json &values) {
    // Returns the refusal of the write, with status 0 when it was accepted. A POST ignores the id
    // and a DELETE ignores the values, so callers pass an empty id or nullptr there. Any method
    // other than PATCH and POST is taken as DELETE.
    platform::backend::QueryBuilder q = client->from(QString::fromLatin1(table));
    // Copied into a std::string so that == compares the text and not two pointers.
    const std::string m = method;
    if (m == "PATCH")
        q.update(values).eq(QStringLiteral("id"), id.toStdString());
    else if (m == "POST")
        q.insert(values);
    else
        q.delete_().eq(QStringLiteral("id"), id.toStdString());
    return refusalOf(q.execute());
}

// Sets up lines and sessions in every state the rules distinguish, tries each forbidden write
// directly, then makes the writes members may still do, and last reaches the forbidden outcomes
// through the functions meant for them. The later parts rely on the earlier ones having changed
// nothing.
TEST_F(StoreRules, DirectWritesOfTheTableServiceAreRefusedAndChangeNothing) {
    const QString table = seedFloorTable(w.s1, QStringLiteral("Bàn 9"));
    // Must stay free through all the refused writes: they try to move a session or open one here,
    // and the real transfer near the end needs it empty.
    const QString free = seedFloorTable(w.s1, QStringLiteral("Bàn 10"));
    const QString session = runSync(alice.openSession(table, 2)).id;
    const QString product = seedProduct(w.s1, "Phở");
    // Left out of the round below, so it stays unsent and shows which changes are refused even
    // before a line is sent.
    const QString unsent = seedLine(w.s1, session, product, "Phở");
    const QString sent = seedLine(w.s1, session, product, "Bún", LineSeed{.quantity = QStringLiteral("2")});
    // The second line of the round. With two lines on the ticket, cancelling one does not yet
    // empty it.
    const QString other = seedLine(w.s1, session, product, "Chè");
    const QString ticket = newId();
    runSync(alice.sendKitchenRound(ticket, session, {sent, other}, "Bàn 9", "Tầng 1"));
    const QString ticketLine = scalar(
        QStringLiteral("SELECT id FROM public.kitchen_ticket_items WHERE session_item_id = $1"), {sent});
    const QString closed = runSync(alice.openSession(seedFloorTable(w.s1, QStringLiteral("Bàn 11")), 1)).id;
    runSync(alice.closeSession(closed));
    // Seeded after the closing, because a session with a dish still on it could not simply be
    // closed. It gives the case of a note on a closed session its line.
    const QString closedLine = seedLine(w.s1, closed, product, "Phở");

    const std::string s1 = w.s1.toStdString();
    const Json newLine{{"store_id", s1}, {"session_id", session.toStdString()}, {"product_name", "Phở"},
                       {"unit_price", 1}, {"quantity", 1}};
    // Differs from newLine in the status alone, so both an ordinary insert and one that claims to
    // be sent already are tried.
    Json sentLine = newLine;
    sentLine["kitchen_status"] = "da_gui";
    const struct {
        const char *name;
        BackendClient *client;
        const char *method, *table;
        QString id;
        Json values;
        // 403 where members have no right to such a write at all, 409 where the write is allowed
        // in general but the state forbids it: a note may be changed, though not on a sent line or
        // in a closed session.
        int status;
    } cases[] = {
        {"sent line cancelled", w.carolClient.get(), "PATCH", "ban_session_items", sent, {{"kitchen_status", "huy"}}, 403},
        {"sent line cancelled by the owner", w.aliceClient.get(), "PATCH", "ban_session_items", sent,
         {{"kitchen_status", "huy"}}, 403},
        {"sent line's price", w.carolClient.get(), "PATCH", "ban_session_items", sent, {{"unit_price", 1}}, 403},
        {"sent line's quantity", w.carolClient.get(), "PATCH", "ban_session_items", sent, {{"quantity", 1}}, 403},
        {"sent line's subtotal", w.carolClient.get(), "PATCH", "ban_session_items", sent, {{"subtotal", 0}}, 403},
        {"unsent line's price", w.carolClient.get(), "PATCH", "ban_session_items", unsent, {{"unit_price", 1}}, 403},
        {"unsent line's other price", w.carolClient.get(), "PATCH", "ban_session_items", unsent, {{"price", 1}}, 403},
        {"unsent line's quantity", w.carolClient.get(), "PATCH", "ban_session_items", unsent, {{"quantity", 5}}, 403},
        {"unsent line marked sent", w.carolClient.get(), "PATCH", "ban_session_items", unsent,
         {{"kitchen_status", "da_gui"}}, 403},
        {"sent line deleted", w.carolClient.get(), "DELETE", "ban_session_items", sent, nullptr, 403},
        {"sent line deleted by the owner", w.aliceClient.get(), "DELETE", "ban_session_items", sent, nullptr, 403},
        {"line inserted", w.carolClient.get(), "POST", "ban_session_items", {}, newLine, 403},
        {"sent line inserted", w.carolClient.get(), "POST", "ban_session_items", {}, sentLine, 403},
        {"note on a closed session", w.carolClient.get(), "PATCH", "ban_session_items", closedLine,
         {{"note", "muộn"}}, 409},
        {"sent line's note", w.carolClient.get(), "PATCH", "ban_session_items", sent, {{"note", "Không tiêu"}}, 409},
        {"sent line's note by the owner", w.aliceClient.get(), "PATCH", "ban_session_items", sent,
         {{"note", "Không tiêu"}}, 409},
        {"session cancelled", w.carolClient.get(), "PATCH", "ban_sessions", session, {{"status", "cancelled"}}, 403},
        {"session cancelled by the owner", w.aliceClient.get(), "PATCH", "ban_sessions", session,
         {{"status", "cancelled"}}, 403},
        {"session closed", w.carolClient.get(), "PATCH", "ban_sessions", session, {{"status", "closed"}}, 403},
        {"session moved", w.carolClient.get(), "PATCH", "ban_sessions", session, {{"table_id", free.toStdString()}},
         403},
        {"closed session reopened", w.carolClient.get(), "PATCH", "ban_sessions", closed, {{"status", "open"}}, 403},
        {"session inserted", w.carolClient.get(), "POST", "ban_sessions", {},
         {{"store_id", s1}, {"table_id", free.toStdString()}}, 403},
        {"session deleted", w.carolClient.get(), "DELETE", "ban_sessions", closed, nullptr, 403},
        {"ticket cancelled", w.carolClient.get(), "PATCH", "kitchen_tickets", ticket, {{"status", "huy"}}, 403},
        {"ticket finished", w.carolClient.get(), "PATCH", "kitchen_tickets", ticket,
         {{"done_at", "2030-01-01T00:00:00Z"}}, 403},
        {"ticket inserted", w.carolClient.get(), "POST", "kitchen_tickets", {},
         {{"store_id", s1}, {"session_id", session.toStdString()}, {"round", 9}}, 403},
        {"ticket deleted", w.carolClient.get(), "DELETE", "kitchen_tickets", ticket, nullptr, 403},
        {"ticket line ticked", w.carolClient.get(), "PATCH", "kitchen_ticket_items", ticketLine, {{"done", true}}, 403},
        {"ticket line's quantity", w.carolClient.get(), "PATCH", "kitchen_ticket_items", ticketLine,
         {{"quantity", 9}}, 403},
        {"ticket line deleted", w.carolClient.get(), "DELETE", "kitchen_ticket_items", ticketLine, nullptr, 403},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a write that did get through fails its own case and not all
        // those after it.
        const QString before = digestOf(w.s1);
        const Refusal r = directWrite(c.client, c.method, c.table, c.id, c.values);
        EXPECT_EQ(r.status, c.status) << r.message.toStdString();
        // A conflict carries its HTTP status within the code: PT409 arrives as 409.
        EXPECT_EQ(r.code, c.status == 403 ? "42501" : "PT409");
        EXPECT_FALSE(r.message.isEmpty());
        // PostgreSQL's own message for a missing grant begins this way, so the text has to come
        // from the back end's rules and be one a member can read.
        EXPECT_FALSE(r.message.startsWith(QLatin1String("permission denied"))) << "a Vietnamese refusal";
        EXPECT_EQ(digestOf(w.s1), before);
    }

    // The kitchen's status function writes what the kitchen writes, never "huy".
    const struct {
        // Both are statuses a ticket can have, but this function does not set them: "huy" is
        // refused as a matter of right, "cho" as an invalid value (22023).
        const char *status;
        int http;
        const char *code;
    } statuses[] = {{"huy", 403, "42501"}, {"cho", 400, "22023"}};
    for (const auto &c : statuses) {
        SCOPED_TRACE(c.status);
        const QString before = digestOf(w.s1);
        const Refusal r = refusalOf(callAs(w.carolClient.get(), "set_kitchen_ticket_status",
                                           Json{{"p_ticket_id", ticket.toStdString()}, {"p_status", c.status}}));
        EXPECT_EQ(r.status, c.http);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(digestOf(w.s1), before);
    }

    // What members still write directly.
    EXPECT_EQ(directWrite(w.carolClient.get(), "PATCH", "ban_session_items", unsent, {{"note", "không hành"}}).status,
              0);
    // Reads the row back, since status 0 says that the write was accepted but not that it reached
    // this line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.ban_session_items WHERE id = $1"), {unsent}), "không hành");
    runSync(carol.removeSessionItem(unsent));
    // The unsent line has to go at this point: the closing at the end of the test works because
    // nothing is left on the session.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.ban_session_items WHERE id = $1"), {unsent}), "0");
    EXPECT_EQ(directWrite(w.carolClient.get(), "PATCH", "kitchen_tickets", ticket,
                    {{"archived_at", "2000-01-01T00:00:00Z"}})
                  .status,
              0);
    // The device sent a date in 2000, and the stored one is recent: a member decides that a ticket
    // is archived, the server decides when.
    EXPECT_EQ(scalar(QStringLiteral("SELECT archived_at > now() - interval '1 minute' FROM public.kitchen_tickets"
                                    " WHERE id = $1"),
                     {ticket}),
              "t")
        << "the server's time";
    EXPECT_EQ(directWrite(w.carolClient.get(), "PATCH", "kitchen_ticket_items", ticketLine, {{"kitchen_note", "gấp"}}).status,
              0);

    // The same outcomes through the functions that own them, as the waiter.
    for (const char *status : {"dang_lam", "xong"})
        runSync(callAs(w.carolClient.get(), "set_kitchen_ticket_status",
                       Json{{"p_ticket_id", ticket.toStdString()}, {"p_status", status}}));
    // Reopening takes a finished ticket back to dang_lam and not to its first status, cho.
    runSync(callAs(w.carolClient.get(), "reopen_kitchen_ticket", Json{{"p_ticket_id", ticket.toStdString()}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.kitchen_tickets WHERE id = $1"), {ticket}), "dang_lam");

    const QString pin = QStringLiteral("1357");
    // The phone is part of the hash, so it is read from the account itself. With any other phone
    // the same PIN would give another digest and match nothing.
    const QString phone = scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {w.alice});
    const std::string digest = app::UserAuthService::_hashPassword(phone, pin).toStdString();
    // The digest is stored for Alice by her own client. Carol later sends the same digest as a
    // candidate under Alice's id.
    runSync(callAs(w.aliceClient.get(), "set_quick_pin", Json{{"p_pin_hash", digest}}));
    for (const QString &line : {sent, other}) {
        // Carol asks and Alice's PIN approves: p_candidates maps a user's id to the digest to be
        // compared. Each cancellation gets an approval of its own.
        const Json approval = runSync(callAs(w.carolClient.get(), "verify_manager_quick_pin",
                                             Json{{"p_store_id", s1}, {"p_candidates", Json{{w.alice.toStdString(), digest}}}}));
        // value() falls back to an empty id when the field is missing, but throws if the answer is
        // not an object, so a PIN that was not accepted ends the test here.
        const QString approvalId = QString::fromStdString(approval.value("approval_id", std::string()));
        runSync(carol.cancelSessionItem(newId(), {line}, QStringLiteral("Khách đổi ý"), false, approvalId));
        EXPECT_EQ(scalar(QStringLiteral("SELECT kitchen_status FROM public.ban_session_items WHERE id = $1"), {line}),
                  "huy");
    }
    // The cancelled line leaves exactly one audit record, under its own id.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.void_audit_logs WHERE reference_id = $1"), {sent}), "1");
    // Nobody cancelled the ticket itself: it turned to huy once both of its lines were.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.kitchen_tickets WHERE id = $1"), {ticket}), "huy");
    for (const char *function : {"set_kitchen_ticket_status", "reopen_kitchen_ticket"}) {
        SCOPED_TRACE(function);
        Json a{{"p_ticket_id", ticket.toStdString()}};
        // The argument is added for the one function that takes it, while reopening is called with
        // the ticket alone.
        if (std::string(function) == "set_kitchen_ticket_status") a["p_status"] = "dang_lam";
        const Refusal r = refusalOf(callAs(w.carolClient.get(), function, a));
        // A cancelled ticket is final for both functions. The 409 shows that Carol keeps the right
        // to call them, as she did above, and that the state is what stands in the way.
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, "Phiếu bếp đã bị huỷ");
    }
    // The move refused as a direct write succeeds through its function, onto the table that stayed
    // free until now.
    runSync(carol.transferSession(session, free));
    EXPECT_EQ(scalar(QStringLiteral("SELECT table_id FROM public.ban_sessions WHERE id = $1"), {session}), free);
    // Closes without a manager because nothing is left on the session: the unsent line was removed
    // and the two sent ones are cancelled.
    runSync(carol.closeSession(session));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status || '/' || closed_by FROM public.ban_sessions WHERE id = $1"),
                     {session}),
              "closed/" + w.carol);
}

// Runs every role text through the device's rule and the back end's and expects the same answer,
// then checks that the approval by PIN follows it too. can_manage_floor is asked alongside because
// it follows a different rule.
TEST_F(StoreRules, OwnerOrManagerIsOneRuleOnTheDeviceAndTheBackEnd) {
    // Carol in a store of alice's, never with the owner flag, under each role text in turn.
    const QString store = newStoreOfAlice();
    query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                         " RETURNING id"),
          {w.carol, store});
    // Both clients are made once, before the loop, so a change of role has to take effect without
    // a new token.
    const auto carolThere = clientOf(w.carolToken, store);
    const auto aliceThere = clientOf(w.aliceToken, store);
    const QString pin = QStringLiteral("9753");
    const QString phone = scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {w.carol});
    const std::string digest = app::UserAuthService::_hashPassword(phone, pin).toStdString();
    // Set once for all the roles. The digest depends on phone and PIN and not on the role, so the
    // approval below can change for no other reason than the role.
    runSync(callAs(carolThere.get(), "set_quick_pin", Json{{"p_pin_hash", digest}}));
    const struct {
        const char *role;
        // rule is the answer for owner or manager, floor the one for can_manage_floor. The texts
        // "owner" and "Chủ quán" give neither, because ownership comes from the flag and not from
        // the role's name. "Quản lý ca" counts as a manager, and "Bếp trưởng" may manage the floor
        // without being one.
        bool rule, floor;
    } cases[] = {
        {"owner", false, false},     {"manager", true, true},       {"Chủ quán", false, false},
        {"Quản lý ca", true, true},  {"Chủ bếp", false, false},     {"Bếp trưởng", false, true},
        {"waiter", false, false},
    };
    const std::string st = store.toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        query(QStringLiteral("UPDATE public.store_members SET role = $1 WHERE store_id = $2 AND user_id = $3"
                             " RETURNING id"),
              {QString::fromUtf8(c.role), store, w.carol});
        // The first argument is the owner flag, false here as in Carol's membership.
        EXPECT_EQ(app::isOwnerOrManager(false, QString::fromUtf8(c.role)), c.rule) << "the device";
        EXPECT_EQ(runSync(callAs(carolThere.get(), "can_manage_staff", Json{{"store", st}})), Json(c.rule));
        EXPECT_EQ(runSync(callAs(carolThere.get(), "can_manage_floor", Json{{"store", st}})), Json(c.floor));
        const Json approval = runSync(callAs(aliceThere.get(), "verify_manager_quick_pin",
                                             Json{{"p_store_id", st}, {"p_candidates", Json{{w.carol.toStdString(), digest}}}}));
        // Without the right role the answer is something other than an object, though the digest
        // itself is correct.
        EXPECT_EQ(approval.is_object(), c.rule) << "her PIN approves only as owner or manager";
    }
}

// Takes two members whose roles do not open the tables module and has them refused on every call
// of the floor, then lets them send and close a takeaway. A waiter is the reverse: the floor works
// and the takeaway is refused.
TEST_F(StoreRules, TheFloorFollowsTheTablesModuleAndTheCounterKeepsItsTakeaway) {
    const QString store = newStoreOfAlice();
    const auto aliceThere = clientOf(w.aliceToken, store);
    // A stock keeper ("Kho": the stock and the counter), a counter member whose store role opens only the counter,
    // and a waiter.
    const testsupport::JoinedMember keeper =
        testsupport::memberWithRole(store, QStringLiteral("Kho"), QStringLiteral("Kho"));
    // The role must exist before a member is given it by name. Its modules name the counter and
    // not the tables, which sets this member apart from the waiter.
    query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES"
                         " ($1, 'Thu ngân quầy', '[\"pos\",\"chamcong\"]') RETURNING id"),
          {store});
    const testsupport::JoinedMember counter =
        testsupport::memberWithRole(store, QStringLiteral("Quầy"), QStringLiteral("Thu ngân quầy"));
    const testsupport::JoinedMember waiter =
        testsupport::memberWithRole(store, QStringLiteral("Phục vụ"), QStringLiteral("waiter"));

    const QString zone = seedZone(store, QStringLiteral("Tầng 1"));
    const QString served = seedTable(store, zone, QStringLiteral("Bàn 1"));
    const QString free = seedTable(store, zone, QStringLiteral("Bàn 2"));
    const app::ban::BanRepository owner{aliceThere.get(), fast};
    const QString session = runSync(owner.openSession(served, 2)).id;
    const QString pho = seedPricedProduct(store, QStringLiteral("Phở"), 10000);
    const QString unsent = seedLine(store, session, pho, QStringLiteral("Phở"));
    // Seeded as sent without a round, so cancel_session_item has a sent line to be refused on.
    const QString sent =
        seedLine(store, session, pho, QStringLiteral("Phở"), LineSeed{.status = QStringLiteral("da_gui")});

    const std::string st = store.toStdString(), ss = session.toStdString();
    const Json item{
        {"productId", pho.toStdString()}, {"productName", "Phở"}, {"price", 10000}, {"quantity", 1}, {"note", nullptr},
        {"modifiersJson", nullptr}};
    const struct {
        const char *function;
        // The ids are real, the session is open and the target table is free, so the missing right
        // is the reason left for a refusal. Opening is tried both on the free table and on the
        // served one: a member without the module may neither start a session nor join the one
        // already there.
        Json args;
    } calls[] = {
        {"open_table_session",
         Json{{"p_session_id", newId().toStdString()}, {"p_table_id", free.toStdString()}, {"p_guest_count", 2}}},
        {"open_table_session",
         Json{{"p_session_id", newId().toStdString()}, {"p_table_id", served.toStdString()}, {"p_guest_count", 2}}},
        {"add_session_items", Json{{"p_store_id", st},
                                   {"p_session_id", ss},
                                   {"p_items", Json::array({item})},
                                   {"p_request_id", newId().toStdString()}}},
        {"send_kitchen_round", Json{{"p_ticket_id", newId().toStdString()},
                                    {"p_session_id", ss},
                                    {"p_item_ids", Json::array({unsent.toStdString()})},
                                    {"p_table_label", "Bàn 1"},
                                    {"p_zone_label", "Tầng 1"}}},
        {"transfer_table_session", Json{{"p_session_id", ss}, {"p_target_table_id", free.toStdString()}}},
        {"change_session_item_qty", Json{{"p_item_id", unsent.toStdString()}, {"p_delta", 1}}},
        {"cancel_session_item", Json{{"p_request_id", newId().toStdString()},
                                     {"p_item_ids", Json::array({sent.toStdString()})},
                                     {"p_reason", "Khách đổi ý"},
                                     {"p_deduct_loss", false},
                                     {"p_approval_id", nullptr}}},
        {"cancel_table_session", Json{{"p_request_id", newId().toStdString()},
                                      {"p_session_id", ss},
                                      {"p_reason", "Khách đổi ý"},
                                      {"p_approval_id", nullptr}}},
        {"close_table_session", Json{{"p_session_id", ss}}},
        {"checkout_table_session", Json{{"p_order_id", newId().toStdString()},
                                        {"p_session_id", ss},
                                        {"p_payment_method", "cash"},
                                        {"p_customer_id", nullptr},
                                        {"p_points_used", 0},
                                        {"p_coupon_code", nullptr},
                                        {"p_surcharge", 0},
                                        {"p_expected_total", 20000},
                                        {"p_local_date", "2025-03-09"}}},
    };
    // Wider than digestOf, because these calls could leave traces elsewhere too: a checkout writes
    // an order, an opening writes a staff record, a cancellation writes void records.
    const QList<testsupport::DigestPart> floor = testsupport::storeTables(
        {"public.ban_sessions", "public.ban_session_items", "public.kitchen_tickets", "public.kitchen_ticket_items",
         "public.ban_session_void_logs", "public.void_audit_logs", "public.orders", "public.staff_members"});
    // Loops over pointers so the members are not copied and can be told apart by address for the
    // trace.
    for (const testsupport::JoinedMember *m : {&keeper, &counter}) {
        SCOPED_TRACE(m == &keeper ? "the stock keeper" : "the counter member");
        const QString before = testsupport::storeDigest(store, floor);
        for (const auto &c : calls) {
            SCOPED_TRACE(c.function);
            const Refusal r = refusalOf(callAs(m->client.get(), c.function, c.args));
            EXPECT_EQ(r.status, 403);
            EXPECT_EQ(r.code, "42501");
            // Only the beginning is compared, as the functions need not end the sentence alike.
            // The full text is checked once below, for opening a table.
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("Bạn không có quyền"))) << r.message.toStdString();
        }
        EXPECT_EQ(refusalOf(callAs(m->client.get(), "open_table_session", calls[0].args)).message,
                  QString::fromUtf8("Bạn không có quyền phục vụ bàn của quán này"));
        // Their own REST writes of a line: its note, its removal.
        EXPECT_EQ(directWrite(m->client.get(), "PATCH", "ban_session_items", unsent, {{"note", "ít hành"}}).status,
                  403);
        // In another test a waiter does both of these on an unsent line, so the member's role
        // makes the difference and not the state of the line.
        EXPECT_EQ(directWrite(m->client.get(), "DELETE", "ban_session_items", unsent, nullptr).status, 403);
        // Compared before the takeaway starts, since that writes to the same tables.
        EXPECT_EQ(testsupport::storeDigest(store, floor), before) << "nothing changed";

        // The counter's takeaway: sent and closed by the counter's members.
        const QString takeaway = newId();
        // The caller chooses the session's id and this call brings the session into being, which
        // is why nothing opens it beforehand.
        runSync(callAs(m->client.get(), "send_takeaway_to_kitchen",
                       Json{{"p_store_id", st},
                            {"p_session_id", takeaway.toStdString()},
                            {"p_ticket_id", newId().toStdString()},
                            {"p_lines", Json::array({Json{{"product_id", pho.toStdString()},
                                                          {"product_name", "Phở"},
                                                          {"quantity", 2},
                                                          {"unit_price", 10000}}})},
                            {"p_order_note", nullptr}}));
        // The function refused to these members for a table's session is open to them for a
        // takeaway, and it closes with the dishes still on it: 2 × 10000 makes the 20000 checked
        // next.
        runSync(callAs(m->client.get(), "close_table_session", Json{{"p_session_id", takeaway.toStdString()}}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT status || '/' || total_amount FROM public.ban_sessions WHERE id = $1"),
                         {takeaway}),
                  "closed/20000");
    }

    // A waiter works the floor, and does not send the counter's takeaway.
    testsupport::FixedStoreSource::install(store);
    const app::ban::BanRepository waiterDevice{waiter.client.get(), fast};
    // The table is still free because both refused members failed to open it.
    const QString opened = runSync(waiterDevice.openSession(free, 3)).id;
    runSync(waiterDevice.addSessionItems({app::ban::SessionItemToAdd{pho, "Phở", 10000, 2, std::nullopt, std::nullopt}},
                                         opened));
    const QString line =
        scalar(QStringLiteral("SELECT id FROM public.ban_session_items WHERE session_id = $1"), {opened});
    // Returns the new quantity and not the change: 2 + 1 = 3.
    EXPECT_EQ(runSync(waiterDevice.changeSessionItemQty(line, 1)), 3);
    // Comes before the round, as the note of a sent line can no longer be changed.
    runSync(waiterDevice.updateItemNote(line, QStringLiteral("ít hành")));
    // The first round sent for a session has number 1.
    EXPECT_EQ(runSync(waiterDevice.sendKitchenRound(newId(), opened, {line}, "Bàn 2", "Tầng 1")).round, 1);
    const QString third = seedTable(store, zone, QStringLiteral("Bàn 3"));
    runSync(waiterDevice.transferSession(opened, third));
    // One line is on the session, so the join gives a single row that shows four steps at once:
    // the new table, the changed quantity, the note and the status after sending.
    EXPECT_EQ(scalar(QStringLiteral("SELECT table_id || '/' || i.quantity || '/' || i.note || '/' || i.kitchen_status"
                                    " FROM public.ban_sessions s JOIN public.ban_session_items i ON i.session_id = s.id"
                                    " WHERE s.id = $1"),
                     {opened}),
              third + "/3/ít hành/da_gui");
    const Refusal takeaway = refusalOf(
        callAs(waiter.client.get(), "send_takeaway_to_kitchen",
               Json{{"p_store_id", st},
                    {"p_session_id", newId().toStdString()},
                    {"p_ticket_id", newId().toStdString()},
                    {"p_lines", Json::array({Json{{"product_name", "Phở"}, {"quantity", 1}, {"unit_price", 10000}}})},
                    {"p_order_note", nullptr}}));
    // The waiter is a member and has just worked a table, so this refusal concerns the right to
    // sell takeaway alone.
    EXPECT_EQ(takeaway.status, 403);
    EXPECT_EQ(takeaway.message, QString::fromUtf8("Bạn không có quyền bán hàng mang đi của quán này"));
}

} // namespace
