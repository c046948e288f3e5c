// Sessions and items against the real back end: opening a table from two devices, adding from two devices,
// the merge rules, retried calls, closing, removing and transferring.
#include "TablesWorld.h"
#include "support/StoreDigest.h"

#include "platform/backend/BackendError.h"

#include <QSet>

using namespace tableslive;
using app::ban::BanSessionModel;
using app::ban::SessionItemToAdd;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Builds a call with a single item. qty stays a Json value, so a test can send 1, 1.0005 or 1e300
// exactly as it is. requestId is left to the caller: a fresh id makes a new addition, the same id
// sent again makes a retry.
Json itemArgs(const QString &store, const QString &session, const QString &product, Json qty,
              const QString &requestId) {
    Json item = Json::object();
    item["productId"] = product.toStdString();
    item["productName"] = "Cà phê";
    item["price"] = 25000;
    item["quantity"] = qty;
    // No note and no options, so items built here for one product can meet on the same unsent
    // line.
    item["note"] = nullptr;
    item["modifiersJson"] = nullptr;
    Json args = Json::object();
    args["p_store_id"] = store.toStdString();
    args["p_session_id"] = session.toStdString();
    args["p_items"] = Json::array({item});
    args["p_request_id"] = requestId.toStdString();
    return args;
}

class Sessions : public TablesLive {
protected:
    // Seeds a table on each call, so two calls within a test give two separate sessions rather
    // than the same open one twice.
    QString openTable() { return runSync(alice.openSession(seedFloorTable(w.s1), 2)).id; }
    // Reads one value per line of the session, ordered by added_at and then id, joined by commas:
    // lines with quantities 1 and 2 give "1,2". The column is pasted into the SQL rather than
    // bound, so an expression works too, and the parentheses make the text cast cover all of it.
    // string_agg skips nulls, so a line whose value is null leaves no empty place.
    QString itemColumn(const QString &session, const QString &column) {
        return scalar(
            QStringLiteral("SELECT string_agg((%1)::text, ',' ORDER BY added_at, id) FROM public.ban_session_items"
                           " WHERE session_id = $1")
                .arg(column),
            {session});
    }
};

TEST_F(Sessions, TwoDevicesOpeningOneTableGetOneSession) {
    const QString table = seedFloorTable(w.s1);
    // Both calls are started before either is waited for, so the two openings can overlap. Opening
    // one after the other is the separate case at the end of the test.
    auto a = start(alice.openSession(table, 2));
    auto c = start(carol.openSession(table, 5));
    ASSERT_TRUE(waitUntil([&] { return a->done && c->done; }));
    ASSERT_FALSE(a->err);
    ASSERT_FALSE(c->err);
    EXPECT_EQ(a->out->id, c->out->id);
    // Equal ids in the answers could still hide a second row, so the rows of the table are counted
    // as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.ban_sessions WHERE table_id = $1"), {table}), "1");

    const Json s = query(QStringLiteral("SELECT * FROM public.ban_sessions WHERE table_id = $1"), {table}).at(0);
    EXPECT_EQ(s["status"], "open");
    EXPECT_EQ(s["total_amount"], 0);
    // waiter_id holds the id of a membership, which the staff record shares. A session that stored
    // the user's id there would find no row in this join.
    const Json opener = query(QStringLiteral("SELECT m.user_id, sm.name, sm.role, sm.is_active, sm.updated_at"
                                             " FROM public.staff_members sm JOIN public.store_members m ON m.id = sm.id"
                                             " WHERE sm.id = $1"),
                              {QString::fromStdString(s["waiter_id"].get<std::string>())});
    ASSERT_EQ(opener.size(), 1u) << "the opener's staff record is written with the session";
    // Either device may win the race, so both names are right.
    EXPECT_TRUE(opener[0]["name"] == "Alice" || opener[0]["name"] == "Carol");
    EXPECT_TRUE(opener[0]["updated_at"].is_number_integer()) << "milliseconds since the epoch";

    const BanSessionModel again = runSync(carol.openSession(table, 9));
    EXPECT_EQ(again.id, a->out->id);
    EXPECT_EQ(again.guestCount, a->out->guestCount) << "an open session keeps its guests";
}

// Dave has a NULL display name and an empty role, so one opening exercises both fallbacks of the
// staff record. The phone is there to show that a value which does exist is taken over unchanged.
TEST_F(Sessions, AnOpenerWithoutNameOrRoleIsWrittenAsWaiter) {
    const QString dave = newId();
    query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, '+84944000099', NULL)"
                         " RETURNING id"),
          {dave});
    // With the owner flag (of a store of its own): a member without a role opens no tables module otherwise.
    const QString store = newStoreOfAlice();
    const QString member = scalar(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                                                 " VALUES ($1, $2, '', true) RETURNING id"),
                                  {dave, store});
    // The repository is handed a raw pointer to this client, so the client is declared first and
    // is destroyed after it.
    const auto client = clientOf(db().mintUserToken(dave), store);
    app::ban::BanRepository daveRepo{client.get(), fast};
    const BanSessionModel s = runSync(daveRepo.openSession(seedFloorTable(store), 1));
    EXPECT_EQ(s.waiterId, member);
    const Json staff =
        query(QStringLiteral("SELECT name, role, phone FROM public.staff_members WHERE id = $1"), {member});
    EXPECT_EQ(staff.at(0)["name"], "Waiter");
    EXPECT_EQ(staff.at(0)["role"], "waiter");
    EXPECT_EQ(staff.at(0)["phone"], "+84944000099");
}

// Ten calls overlap, five from each device, and each carries a request id of its own so that none
// passes for a retry. An update lost between two of them would leave the quantity below 10.
TEST_F(Sessions, TwoDevicesAddingToOneSessionCountEachQuantityOnce) {
    const QString session = openTable();
    // The product has a price on the menu because the subtotal is checked too: 10 × 25000 =
    // 250000.
    const QString product = seedPricedProduct(w.s1, "Cà phê", 25000);
    QList<std::shared_ptr<testsupport::detail::RunState<Json>>> calls;
    for (int i = 0; i < 10; ++i) {
        BackendClient *device = i % 2 ? w.carolClient.get() : w.aliceClient.get();
        calls << start(callAs(device, "add_session_items", itemArgs(w.s1, session, product, 1, newId())));
    }
    ASSERT_TRUE(waitUntil([&] { return std::all_of(calls.begin(), calls.end(), [](auto &c) { return c->done; }); }));
    for (const auto &c : calls) EXPECT_FALSE(c->err);
    // A lone "10" also proves there is one line, since itemColumn would join several with commas.
    EXPECT_EQ(itemColumn(session, "quantity"), "10") << "one line, every quantity counted once";
    EXPECT_EQ(itemColumn(session, "subtotal"), "250000");
}

// The very same arguments are sent twice, the second time from another device, so the request id
// must be recognised whoever repeats it. The quantity stays 2 instead of 4, and the line still
// names Alice because Carol's call wrote nothing.
TEST_F(Sessions, ARetriedAddChangesNothing) {
    const QString session = openTable();
    const QString product = seedProduct(w.s1, "Cà phê");
    const Json args = itemArgs(w.s1, session, product, 2, newId());
    const Json first = runSync(callAs(w.aliceClient.get(), "add_session_items", args));
    const Json again = runSync(callAs(w.carolClient.get(), "add_session_items", args));
    EXPECT_EQ(first["applied"], true);
    EXPECT_EQ(again["applied"], false);
    EXPECT_EQ(itemColumn(session, "quantity"), "2");
    EXPECT_EQ(itemColumn(session, "added_by"), "Alice") << "new lines carry the adder's display name";
}

TEST_F(Sessions, ALineKeepsTheCountersQuantityBoundAlsoWhenAddedTogether) {
    const QString product = seedPricedProduct(w.s1, "Cà phê", 25000);
    const QString session = openTable();
    // Takes a new request id for every call, so that a refusal comes from the quantity and a
    // repeated quantity is really added again.
    const auto add = [&](const QString &to, Json quantity) {
        return callAs(w.carolClient.get(), "add_session_items",
                      itemArgs(w.s1, to, product, std::move(quantity), newId()));
    };
    const QString past = QString::fromUtf8("Số lượng của \"Cà phê\" không được vượt quá 9.999.999");
    // Expects a 400 with exactly this message and the same digest of the four tables afterwards,
    // so a call that stored part of its work before refusing would fail here.
    const auto refused = [&](QCoro::Task<Json> call, const QString &message) {
        const QList<testsupport::DigestPart> tables =
            testsupport::storeTables({"public.ban_sessions", "public.ban_session_items", "public.kitchen_tickets",
                                      "public.kitchen_ticket_items"});
        const QString before = testsupport::storeDigest(w.s1, tables);
        const Refusal r = refusalOf(std::move(call));
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(testsupport::storeDigest(w.s1, tables), before) << "nothing written";
    };

    // One item alone.
    const struct {
        const char *what;
        Json quantity;
        // The refusal depends on what is wrong: 10000000 is one past the bound and 1e300 gets the
        // same text, while a fourth decimal and a quantity below zero each have their own.
        QString message;
    } alone[] = {
        {"past the bound", 10000000, past},
        {"absurd", 1e300, past},
        {"a fourth decimal", 1.0005, QString::fromUtf8("Số lượng của \"Cà phê\" không hợp lệ")},
        {"negative", -1, QString::fromUtf8("Số lượng món phải lớn hơn 0")},
    };
    for (const auto &c : alone) {
        SCOPED_TRACE(c.what);
        // Nothing of these four may stay on the session, because the additions that follow count
        // up from an empty one.
        refused(add(session, c.quantity), c.message);
    }

    // Added onto the unsent line: up to the bound, not past it.
    runSync(add(session, 9999998));
    runSync(add(session, 1));
    // 9999998 + 1 reaches the bound exactly and is accepted: 9999999 × 25000 = 249999975000.
    EXPECT_EQ(itemColumn(session, "quantity || '/' || subtotal"), "9999999/249999975000");
    refused(add(session, 1), past);
    // Two items of one call that go onto one line count together.
    const QString other = openTable();
    // A second session is needed because the first is already full. 9999990 + 5 = 9999995 would
    // still fit, but the second 5 makes 10000000, and then the whole call is refused, its first
    // item included.
    runSync(add(other, 9999990));
    Json both = itemArgs(w.s1, other, product, 5, newId());
    both["p_items"].push_back(both["p_items"][0]);
    refused(callAs(w.carolClient.get(), "add_session_items", both), past);
    // The sheet's plus on a line at the bound.
    const QString line =
        scalar(QStringLiteral("SELECT id FROM public.ban_session_items WHERE session_id = $1"), {session});
    refused(
        callAs(w.carolClient.get(), "change_session_item_qty", Json{{"p_item_id", line.toStdString()}, {"p_delta", 1}}),
        past);
    // The counter's takeaway lines keep the same bound.
    refused(callAs(w.aliceClient.get(), "send_takeaway_to_kitchen",
                   Json{{"p_store_id", w.s1.toStdString()},
                        {"p_session_id", newId().toStdString()},
                        {"p_ticket_id", newId().toStdString()},
                        {"p_lines", Json::array({Json{{"product_id", product.toStdString()},
                                                      {"product_name", "Cà phê"},
                                                      {"quantity", 1e300},
                                                      {"unit_price", 25000}}})},
                        {"p_order_note", nullptr}}),
            past);

    // A line at the bound goes to the kitchen whole.
    runSync(carol.sendKitchenRound(newId(), session, {line}, "Bàn 1", "Tầng 1"));
    // The ticket's line has two quantity columns, and both must carry the full number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT qty || '/' || quantity FROM public.kitchen_ticket_items"
                                    " WHERE session_item_id = $1"),
                     {line}),
              "9999999/9999999");
}

// The merge of added items as one table of cases.
struct MergeCase {
    // Shown by SCOPED_TRACE when the case fails.
    const char *name;
    // A null pointer in any of the row fields is stored as SQL NULL.
    const char *rowNote; // the existing unsent line
    const char *rowMods;
    // Kept as text and cast to numeric in the INSERT, so 25000.005 arrives without passing through
    // a double.
    const char *rowUnitPrice;
    // Counts as the line's price when rowUnitPrice is null, as the case "price from the second
    // column" shows.
    const char *rowPrice;
    const char *rowStatus;
    std::optional<QString> itemNote; // the item added
    std::optional<QString> itemMods;
    // The price the device names. It does not decide the merge: an item naming 1 still joins the
    // line at the menu's 25000.
    double itemPrice;
    bool merged;
};

// Nearly every case departs in one respect from a plain unsent line at 25000. The price of the
// line must differ from the menu's by less than 0.01: 25000.005 merges, 25000.01 does not. Notes
// are compared without their outer blanks, and a note of blanks alone equals no note. For options
// neither the order nor the stored name matters, but 2 and 2.0 count as different. A status of
// chua_gui, pending or none is unsent.
const MergeCase kMergeCases[] = {
    {"same note without its blanks",
     "ít đá",
     nullptr,
     "25000",
     nullptr,
     "chua_gui",
     QString(" ít đá "),
     {},
     25000,
     true},
    {"a line within 0.01 of the menu's price", nullptr, nullptr, "25000.005", nullptr, "chua_gui", {}, {}, 25000, true},
    {"a line 0.01 from the menu's price", nullptr, nullptr, "25000.01", nullptr, "chua_gui", {}, {}, 25000, false},
    {"an item naming another price", nullptr, nullptr, "25000", nullptr, "chua_gui", {}, {}, 1, true},
    {"other note", "ít đá", nullptr, "25000", nullptr, "chua_gui", QString("nhiều đá"), {}, 25000, false},
    {"blank note on a line without one",
     nullptr,
     nullptr,
     "25000",
     nullptr,
     "chua_gui",
     QString("   "),
     {},
     25000,
     true},
    {"no note on a line with one", "ít đá", nullptr, "25000", nullptr, "chua_gui", {}, {}, 25000, false},
    {"line already sent", nullptr, nullptr, "25000", nullptr, "da_gui", {}, {}, 25000, false},
    {"line pending", nullptr, nullptr, "25000", nullptr, "pending", {}, {}, 25000, true},
    {"line without status", nullptr, nullptr, "25000", nullptr, nullptr, {}, {}, 25000, true},
    {"price from the second column", nullptr, nullptr, nullptr, "25000", "chua_gui", {}, {}, 25000, true},
    // %A: an option of the product (no price change), %T: a topping at 0 đ.
    {"other option set", nullptr, R"([{"id":"%A"}])", "25000", nullptr, "chua_gui", {}, {}, 25000, false},
    {"same options in another order",
     nullptr,
     R"([{"id":"%A","name":"Ít đá"},{"type":"topping","id":"%T","qty":2}])",
     "25000",
     nullptr,
     "chua_gui",
     {},
     QString(R"([{"type":"topping","id":"%T","qty":2},{"id":"%A"}])"),
     25000,
     true},
    {"2 and 2.0 apart",
     nullptr,
     R"([{"id":"%A","qty":2}])",
     "25000",
     nullptr,
     "chua_gui",
     {},
     QString(R"([{"id":"%A","qty":2.0}])"),
     25000,
     false},
};

// Each case gets a session of its own holding one line of quantity 1, and 2 more are added. A
// merge therefore reads "3" and a separate line "1,2".
TEST_F(Sessions, AddingMergesIntoTheFirstMatchingUnsentLineOrInsertsOne) {
    const QString product = seedPricedProduct(w.s1, "Cà phê", 25000);
    const QString option = scalar(QStringLiteral("INSERT INTO public.product_modifiers (product_id, name) VALUES ($1,"
                                                 " 'Ít đá') RETURNING id"),
                                  {product});
    const QString topping = seedPricedProduct(w.s1, "Trân châu", 0);
    // Takes its text by value because QString::replace changes the string in place. The ids exist
    // only once the products are seeded, so the table of cases carries placeholders.
    auto withIds = [&](QString mods) {
        return mods.replace(QStringLiteral("%A"), option).replace(QStringLiteral("%T"), topping);
    };
    for (const MergeCase &c : kMergeCases) {
        SCOPED_TRACE(c.name);
        const QString session = openTable();
        // A null pointer must become a null QString and not an empty one, since an empty text
        // cannot be cast to numeric.
        auto sqlText = [&](const char *v) { return v ? withIds(QString::fromUtf8(v)) : QString(); };
        query(QStringLiteral(
                  "INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                  " unit_price, price, quantity, subtotal, note, modifiers_json, kitchen_status)"
                  " VALUES ($1, $2, $3, 'Cà phê', $4::numeric, $5::numeric, 1, 25000, $6, $7, $8) RETURNING id"),
              {w.s1, session, product, sqlText(c.rowUnitPrice), sqlText(c.rowPrice), sqlText(c.rowNote),
               sqlText(c.rowMods), sqlText(c.rowStatus)});
        std::optional<QString> mods = c.itemMods;
        if (mods) mods = withIds(*mods);
        runSync(
            alice.addSessionItems({SessionItemToAdd{product, "Cà phê", c.itemPrice, 2, c.itemNote, mods}}, session));
        if (c.merged) {
            EXPECT_EQ(itemColumn(session, "quantity"), "3");
            // The margin of 0.001 tells the two prices apart: a line at 25000.005 that kept its
            // own price would come to 75000.015 instead of 75000.
            EXPECT_EQ(itemColumn(session, "abs(subtotal - 25000 * 3) < 0.001"), "true")
                << "subtotal = the menu's price × the new quantity";
        } else {
            EXPECT_EQ(itemColumn(session, "quantity"), "1,2");
            // The existing line keeps its status whatever it was, and the new one starts as
            // chua_gui.
            EXPECT_EQ(itemColumn(session, "kitchen_status"), QString(c.rowStatus ? c.rowStatus : "") + ",chua_gui");
        }
    }
}

TEST_F(Sessions, ClosingTakesAnOpenSessionWithNothingLeftOnItAndRemovingOnlyAnUnsentLine) {
    // Only cancelled dishes: closed as it is (a dish still on it needs a manager, see the voids' tests).
    const QString session = openTable();
    const QString product = seedProduct(w.s1, "Cà phê");
    seedLine(w.s1, session, product, "Cà phê",
             LineSeed{.quantity = QStringLiteral("2"), .status = QStringLiteral("huy")});
    runSync(carol.closeSession(session));
    const Json closed = query(QStringLiteral("SELECT status, total_amount, closed_at IS NOT NULL AS stamped, closed_by"
                                             " FROM public.ban_sessions WHERE id = $1"),
                              {session})
                            .at(0);
    EXPECT_EQ(closed["status"], "closed");
    EXPECT_EQ(closed["total_amount"], 0) << "cancelled lines count for nothing";
    EXPECT_EQ(closed["stamped"], true);
    // closed_by holds the user's id, unlike waiter_id, which holds the membership's.
    EXPECT_EQ(closed["closed_by"], w.carol.toStdString());

    const QString cancelled = openTable();
    query(QStringLiteral("UPDATE public.ban_sessions SET status = 'cancelled' WHERE id = $1 RETURNING id"),
          {cancelled});
    for (const QString &id : {session, cancelled}) {
        const Refusal r = refusalOf(alice.closeSession(id));
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, "Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.");
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.ban_sessions WHERE id = $1"), {cancelled}), "cancelled");
    // The session is freshly opened, so its state gives no reason to refuse and the 403 must come
    // from Bob not belonging to the store.
    EXPECT_EQ(refusalOf(bob.closeSession(openTable())).status, 403) << "another store's owner";

    const QString open = openTable();
    QStringList ids;
    for (const char *status : {"da_gui", "xong", "chua_gui", "pending"})
        ids << scalar(
            QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_name, kitchen_status)"
                           " VALUES ($1, $2, 'Phở', $3) RETURNING id"),
            {w.s1, open, status});
    // Removal is asked for all four lines. For the two sent ones it raises no refusal and simply
    // leaves the row, so the rows that remain are what is checked.
    for (const QString &id : ids) runSync(alice.removeSessionItem(id));
    EXPECT_EQ(itemColumn(open, "kitchen_status"), "da_gui,xong") << "sent lines stay";
}

TEST_F(Sessions, ATransferMovesAnOpenSessionOntoAFreeTableTheFloorShows) {
    const QString zone = seedZone(w.s1, "Tầng 3");
    const QString free = seedTable(w.s1, zone, "Trống");
    const QString busy = seedTable(w.s1, zone, "Có khách");
    const QString hidden = seedTable(w.s1, zone, "Đã ẩn", false);
    // This table is itself active, and it is its zone that is switched off. The floor must hide it
    // all the same.
    const QString removedZone = seedTable(w.s1, seedZone(w.s1, "Khu đã xoá", 0, false), "Bàn khu cũ");
    const QString takeaway = runSync(alice.ensureTakeawayTable()).tableId;
    const QString elsewhere = seedFloorTable(w.s2);
    runSync(carol.openSession(busy, 2));
    const QString session = openTable();
    const QString closed = openTable();
    runSync(alice.closeSession(closed));

    // The hidden table, the one in a removed zone, the takeaway table and the other store's table
    // all get one and the same 404. An occupied target is a 409 that names the table. The closed
    // session is paired with a free table, so its own state is the reason for the refusal.
    const struct {
        QString session, target;
        int status;
        const char *message;
    } refused[] = {
        {session, busy, 409, "⚠️ Bàn Có khách đang có khách, không thể chuyển sang."},
        {session, hidden, 404, "Không tìm thấy bàn muốn chuyển đến"},
        {session, removedZone, 404, "Không tìm thấy bàn muốn chuyển đến"},
        {session, takeaway, 404, "Không tìm thấy bàn muốn chuyển đến"},
        {session, elsewhere, 404, "Không tìm thấy bàn muốn chuyển đến"},
        {closed, free, 409, "Bàn này không còn mở"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        const Refusal r = refusalOf(alice.transferSession(c.session, c.target));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    // Comes after the refusals because the case of the closed session needs this table still free.
    runSync(alice.transferSession(session, free));
    EXPECT_EQ(scalar(QStringLiteral("SELECT table_id FROM public.ban_sessions WHERE id = $1"), {session}), free);
}

} // namespace
