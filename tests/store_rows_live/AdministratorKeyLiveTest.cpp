// The administrator's key (a data import, a repair, an operator's script) writes every table a client role can
// reach: one row each, made from the catalogue in foreign-key order in a café of its own, then changed and deleted,
// all over REST with the service key. A rule of the store may refuse its row (the table lines' quantity bound); a
// missing right may not. Members still meet their refusals on the triggers of those tables.
#include "StoreRowsWorld.h"

#include "support/TwoStores.h"

#include <gtest/gtest.h>

#include <map>

using namespace storerows;
using testsupport::HttpResult;

namespace {

// Per table: values beside what the catalogue gives (the store, the rows written before as parents, a value for
// each NOT NULL column without a default), and the change a repair makes (null: the column's own value, for a
// table with nothing else to change). Every reachable table needs an entry, so a new table fails here until its
// row is thought about.
struct RowBuilder {
    // Laid over the generated row, so it also replaces values the catalogue chose. A plain {} here
    // is a null Json, not an empty object.
    Json insert;
    // Sent as the PATCH body after nulls are filled in; each column named here is then compared
    // with the answer.
    Json update;
};

// The map only answers lookups by name; the order in which tables are written comes from the
// catalogue walk, so entries may stand in any order.
const std::map<std::string, RowBuilder> &builders() {
    static const std::map<std::string, RowBuilder> b = {
        {"app_logs", {{}, {{"message", "Sửa tay"}}}},
        {"app_settings", {{}, {{"value", "1"}}}},
        {"app_versions", {{{"platform", "linux"}, {"build_number", 42}}, {{"changelog", "Sửa lỗi in"}}}},
        {"balance_transactions", {{}, {{"note", "Điều chỉnh số dư"}}}},
        {"ban_dining_tables", {{}, {{"label", "Bàn 9"}}}},
        // The line's quantity goes through the bound on both writes.
        {"ban_session_items", {{{"product_name", "Cà phê sữa"}, {"quantity", 2}}, {{"quantity", 3}}}},
        {"ban_session_void_logs", {{}, {{"reason", "Khách đổi ý"}}}},
        {"ban_sessions", {{}, {{"guest_count", 3}}}},
        {"ban_zones", {{}, {{"name", "Sân vườn"}}}},
        {"bug_reports", {{}, {{"description", "Máy in không chạy"}}}},
        {"coupons", {{}, {{"description", "Giảm giá cuối tuần"}}}},
        {"customers", {{}, {{"note", "Khách quen"}}}},
        {"finance_categories", {{}, {{"name", "Điện nước"}}}},
        {"finance_records", {{}, {{"description", "Nhập từ sổ cũ"}}}},
        {"kitchen_ticket_items", {{}, {{"kitchen_note", "Ít đá"}}}},
        {"kitchen_tickets", {{}, {{"note", "Ra món nhanh"}}}},
        {"loyalty_rewards", {{}, {{"name", "Tặng một ly"}}}},
        {"loyalty_transactions", {{}, {{"note", "Điều chỉnh điểm"}}}},
        {"notifications", {{}, {{"is_read", true}}}},
        {"ops_daily_logs", {{}, {{"notes", "Đã kiểm tra"}}}},
        {"ops_shift_handovers", {{}, {{"notes", "Hết sữa tươi"}}}},
        {"ops_task_templates", {{}, {{"title", "Lau quầy"}}}},
        {"order_items", {{}, {{"product_name", "Bạc xỉu"}}}},
        {"orders", {{}, {{"note", "Nhập từ sổ cũ"}}}},
        {"payroll_disputes", {{}, {{"reply", "Đã sửa"}}}},
        {"payroll_items", {{}, {{"note", "Thưởng lễ"}}}},
        {"payroll_periods", {{}, {{"note", "Kỳ nhập tay"}}}},
        {"payroll_records", {{}, {{"staff_name", "Nhân Viên Ca"}}}},
        {"print_server_claims", {{}, {{"device_id", "may-thu-ngan-2"}}}},
        {"product_modifiers", {{}, {{"name", "Thêm kem"}}}},
        {"product_topping_links", {{}, {{"topping_id", nullptr}}}},
        {"production_logs", {{}, {{"unit", "g"}}}},
        {"production_orders", {{}, {{"note", "Làm thêm"}}}},
        {"products", {{}, {{"name", "Trà đào"}}}},
        {"purchase_items", {{}, {{"product_name", "Sữa đặc"}}}},
        {"purchase_orders", {{}, {{"note", "Nhập từ sổ cũ"}}}},
        {"recipe_ingredients", {{}, {{"note", "Khuấy đều"}}}},
        {"recipes", {{}, {{"description", "Công thức mới"}}}},
        {"shift_assignments", {{}, {{"assigned_date", nullptr}}}},
        {"shift_templates", {{}, {{"name", "Ca tối"}}}},
        {"shop_registrations", {{}, {{"city", "Huế"}}}},
        {"staff_members", {{}, {{"phone", "0900000009"}}}},
        {"staff_perm_logs", {{}, {{"detail", "Nhập tay"}}}},
        {"staff_profiles", {{}, {{"job_desc", "Pha chế"}}}},
        {"staff_salary_configs", {{}, {{"staff_name", "Nhân Viên Ca"}}}},
        {"staff_shifts", {{}, {{"note", "Quên chấm công"}}}},
        {"stock_movements", {{}, {{"note", "Kiểm kho"}}}},
        // Raised by the back end after the store's sales and cash book; a repair may set one.
        {"store_figure_versions", {{{"kind", "cash_book"}}, {{"version", 7}}}},
        {"store_members", {{}, {{"role", "waiter"}}}},
        {"store_roles", {{}, {{"color", "#ff9800"}}}},
        {"store_shift_configs", {{}, {{"name", "Ca sáng"}}}},
        {"stores", {{}, {{"name", "Quán Nhập Tay"}}}},
        {"suppliers", {{}, {{"note", "Giao buổi sáng"}}}},
        {"topup_packages", {{}, {{"name", "Gói 500k"}}}},
        {"user_accounts", {{}, {{"display_name", "Chủ Nhập Tay"}}}},
        {"void_audit_logs", {{}, {{"reason", "Nhập từ sổ cũ"}}}},
        // Made by this program's world after the migrations, with policies of their own.
        {"t_rows_later", {{}, {{"note", "Sửa tay"}}}},
        {"t_rows_later_lines", {{}, {{"qty", 2}}}},
    };
    return b;
}

// Entries are kept in insertion order, parents before children. The delete pass depends on that by
// walking them backwards.
struct Reachable {
    StoreTable table; // name and key are what this test uses
    Json row;         // as the back end answered its insert
};

// Takes a snapshot starting with " / " to mean that no row was found, so this check is tied to the
// text format of snapshot.
bool stored(const StoreTable &t, const Json &row) { return !snapshot(t, row).startsWith(QStringLiteral(" / ")); }

} // namespace

// Runs in three passes over the same rows: insert all, change all, delete all. A table that fails
// its insert is reported and left out of the later passes, so one run shows as many failures as
// possible.
TEST(AdministratorKey, WritesChangesAndDeletesARowOfEveryTable) {
    World::get(); // the catalogue walk, and the tables made after the migrations
    // Fresh ids keep this run apart from the stores that other tests share.
    const QString store = testsupport::newUuid(), person = testsupport::newUuid();
    // WITH ORDINALITY numbers the tables as the walk returns them, and the aggregate sorts by that
    // number; a plain join would not promise to keep parents before children.
    const Json tables = velico::parseJson(
        db().scalar(QStringLiteral(
                        "SELECT json_agg(json_build_object('name', c.relname, 'key', rows_walk.primary_key(o.tbl))"
                        " ORDER BY o.n)::text FROM rows_walk.reachable() WITH ORDINALITY o(tbl, n)"
                        " JOIN pg_class c ON c.oid = o.tbl"))
            .toUtf8());
    // Without a lower bound, a walk that returned few or no tables would let the loops below pass
    // while testing nothing.
    ASSERT_GE(tables.size(), 55u) << "the walk finds every table of the catalogue";
    const Person key = admin();

    std::vector<Reachable> written;
    for (const Json &t : tables) {
        const std::string name = t["name"].get<std::string>();
        SCOPED_TRACE(name);
        const auto builder = builders().find(name);
        // Continuing lets one run name every table that lacks an entry. Tables that refer to a
        // skipped one may then fail too, because their parent was never written.
        if (builder == builders().end()) {
            ADD_FAILURE() << "no row builder for " << name << ": add one to builders()";
            continue;
        }
        StoreTable table;
        table.name = QString::fromStdString(name);
        // A key may have several columns; all of them are needed to address the row later.
        for (const Json &k : t["key"]) table.key << QString::fromStdString(k.get<std::string>());
        // Without a key neither the PATCH nor the DELETE could be limited to one row, so the test
        // stops here.
        ASSERT_FALSE(table.key.isEmpty()) << "no primary key to name the row by";
        // Builds a row as JSON without storing it; the insert itself has to go through REST, since
        // that is the path under test.
        const QString made = db().scalar(
            QStringLiteral("SELECT rows_walk.new_row(('public.' || quote_ident($1))::regclass, $2, $3, false)::text"),
            {table.name, store, person});
        if (made.isEmpty()) {
            ADD_FAILURE() << "a parent's row was not written before";
            continue;
        }
        Json row = velico::parseJson(made.toUtf8());
        // Values from the builder win over generated ones. For ban_session_items this sets the
        // quantity to 2, within the bound that the insert has to pass. The type test skips the
        // null entries, which update() would reject.
        if (builder->second.insert.is_object()) row.update(builder->second.insert);
        // The store's figure versions were raised by the walk's sales and cash book already: a repair writes one
        // anew.
        if (name == "store_figure_versions")
            db().exec(QStringLiteral("DELETE FROM public.store_figure_versions WHERE store_id = '%1'").arg(store));

        // No store is passed with the request, unlike in the members' test; the row itself carries
        // the store.
        const HttpResult r = rest("POST", table.name, key, {}, row);
        EXPECT_EQ(r.status, 201) << r.body.constData();
        if (r.status != 201) continue;
        // Keeps the answer and not the row that was sent, because defaults and generated values
        // appear only here and the key filter needs them. The name hides the helper stored() until
        // the end of the loop body.
        const Json stored = r.json().at(0);
        // Registers the row as a possible parent. Later new_row calls look for their foreign keys
        // among such rows, so without this step the child tables would come back empty.
        db().query(
            QStringLiteral("INSERT INTO rows_walk.seeded (tbl, store, loose, row)"
                           " VALUES (('public.' || quote_ident($1))::regclass, $2, false, $3::jsonb) RETURNING store"),
            {table.name, store, QString::fromUtf8(velico::dumpJson(stored))});
        written.push_back({table, stored});
    }

    for (const Reachable &w : written) {
        SCOPED_TRACE(w.table.name.toStdString());
        // A copy, because nulls are replaced in it while the shared builders must stay as they
        // are.
        Json change = builders().at(w.table.name.toStdString()).update;
        // Null stands for the value already stored: for product_topping_links the PATCH writes the
        // same topping_id again, which still exercises the right to update without breaking the
        // foreign key.
        for (auto &[column, value] : change.items())
            if (value.is_null()) value = w.row.at(column);
        const HttpResult r = rest("PATCH", w.table.name + keyFilter(w.table, w.row), key, {}, change);
        EXPECT_EQ(r.status, 200) << r.body.constData();
        if (r.status == 200) {
            const Json rows = r.json();
            // Exactly one row shows that the key filter neither missed nor matched too much, and
            // it guards the access to rows[0].
            ASSERT_EQ(rows.size(), 1u);
            // Compares with the values in the answer, so a trigger that silently put an old value
            // back would show.
            for (const auto &[column, value] : change.items()) EXPECT_EQ(rows[0].at(column), value) << column;
        }
    }

    // Children before their parents.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        SCOPED_TRACE(it->table.name.toStdString());
        // The filter uses the row as inserted, which holds as long as no builder's update changes
        // a key column to a new value.
        const HttpResult r = rest("DELETE", it->table.name + keyFilter(it->table, it->row), key, {});
        EXPECT_EQ(r.status, 200) << r.body.constData();
        // Asks the database itself, since a status of 200 alone does not prove that the row is
        // gone.
        EXPECT_FALSE(stored(it->table, it->row));
    }
}

TEST(AdministratorKey, TheLineQuantityBoundRefusesItsRowsAndTakesOnesInRange) {
    const World &w = World::get();
    // Lines need an existing session, so one is taken from store A's seeded rows.
    const Json session = seededRow(QStringLiteral("ban_sessions"), w.a, Seeded::Parent);
    // Takes the quantity as Json so that whole and fractional numbers reach the server just as the
    // cases write them.
    const auto line = [&](const Json &quantity) {
        return Json{{"store_id", w.a.toStdString()},
                    {"session_id", session.at("id")},
                    {"product_name", "Cà phê muối"},
                    {"quantity", quantity}};
    };
    // The message quotes the product name, so it has to agree with the name used in the lambda
    // above.
    const std::string beyond = "Số lượng của \"Cà phê muối\" không được vượt quá 9.999.999";
    // The cases sit close to both limits. 9999999 is the largest accepted value, and 9999999.5
    // shows that a fraction above it is not rounded down first. 0.5 shows that the lower rule is
    // "more than 0" and not "at least 1".
    const struct {
        Json quantity;
        int status;
        std::string message;
    } cases[] = {
        {-1, 400, "Số lượng món phải lớn hơn 0"},
        {10000000, 400, beyond},
        {9999999.5, 400, beyond},
        {9999999, 201, ""},
        {0.5, 201, ""},
    };
    const Person key = admin();
    for (const auto &c : cases) {
        SCOPED_TRACE(velico::dumpJson(c.quantity).toStdString());
        const HttpResult r = rest("POST", QStringLiteral("ban_session_items"), key, {}, line(c.quantity));
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        // Accepted rows answer with the row itself, so there is no message to compare.
        if (!c.message.empty()) {
            EXPECT_EQ(messageOf(r), c.message);
        }
    }

    // A line taken is changed within the bound and not beyond it.
    const HttpResult taken = rest("POST", QStringLiteral("ban_session_items"), key, {}, line(2));
    // The steps below need the id of this line, so a refusal ends the test here.
    ASSERT_EQ(taken.status, 201) << taken.body.constData();
    const QString id = QString::fromStdString(taken.json().at(0).at("id").get<std::string>());
    const QString path = QStringLiteral("ban_session_items?id=eq.") + id;
    // An update must meet the same bound as an insert; otherwise a line could be taken at 2 and
    // then raised past the limit.
    const HttpResult over = rest("PATCH", path, key, {}, Json{{"quantity", 10000000}});
    EXPECT_EQ(over.status, 400) << over.body.constData();
    // The request carries only a quantity, yet the message names the product, so the name has to
    // come from the stored row.
    EXPECT_EQ(messageOf(over), beyond);
    const HttpResult within = rest("PATCH", path, key, {}, Json{{"quantity", 5}});
    EXPECT_EQ(within.status, 200) << within.body.constData();
    // Reads the stored value as text: 2 would mean that the accepted change was lost, 10000000
    // that the refused one got through.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT quantity FROM public.ban_session_items WHERE id = $1"), {id}), "5");
}

// The counterpart of the tests above: the rules that the service key passes must still stop
// members, and each refused request must leave the data as it was.
TEST(AdministratorKey, MembersStillMeetTheLineRules) {
    const World &w = World::get();

    const Json session = seededRow(QStringLiteral("ban_sessions"), w.a, Seeded::Parent);
    const Json product = seededRow(QStringLiteral("products"), w.a, Seeded::Parent);
    const QString sessionId = QString::fromStdString(session.at("id").get<std::string>());
    // Inserted by SQL because a member's direct POST to this table is one of the refusals checked
    // below.
    const QString id =
        db().scalar(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_name,"
                                   " quantity, kitchen_status) VALUES ($1, $2, 'Trà tắc', 1, 'chua_gui')"
                                   " RETURNING id"),
                    {w.a, sessionId});
    // Takes the whole row as text, so a change to any column shows and not just one to the columns
    // the cases name.
    const auto lineText = [&] {
        return db().scalar(QStringLiteral("SELECT to_jsonb(i)::text FROM public.ban_session_items i WHERE id = $1"),
                           {id});
    };
    const QString before = lineText();
    const QString path = QStringLiteral("ban_session_items?id=eq.") + id;
    // An explicit array, since the item list must stay a list even with one entry; bare nested
    // braces could be read as the object itself. The quantity is one more than the largest
    // accepted value.
    const Json tooMany = Json::array(
        {Json{{"productId", product.at("id")}, {"productName", "Trà tắc"}, {"price", 0}, {"quantity", 10000000}}});

    // Each case isolates one rule. The note is a column that may be edited, so the first refusal
    // concerns the member's right. Quantities 2 and 1 are within the bound, so the next two
    // concern the direct route. The last uses the permitted route and fails on the amount alone,
    // hence 400 and not 403.
    const struct {
        const char *what;
        Person who;
        QByteArray method;
        QString path;
        Json body;
        int status;
        std::string message;
    } cases[] = {
        {"a note by a member without the tables module", w.keeper, "PATCH", path, Json{{"note", "Ít đường"}}, 403,
         "Bạn không có quyền phục vụ bàn của quán này"},
        {"the quantity written directly by the owner", w.owner, "PATCH", path, Json{{"quantity", 2}}, 403,
         "Chỉ sửa được ghi chú; số lượng đổi bằng nút cộng trừ."},
        {"a line written directly by the owner", w.owner, "POST", QStringLiteral("ban_session_items"),
         Json{{"store_id", w.a.toStdString()}, {"session_id", sessionId.toStdString()}, {"quantity", 1}}, 403,
         "Món chỉ được thêm qua chức năng gọi món."},
        {"items beyond the bound added by the owner", w.owner, "POST", QStringLiteral("rpc/add_session_items"),
         Json{{"p_store_id", w.a.toStdString()}, {"p_session_id", sessionId.toStdString()}, {"p_items", tooMany}}, 400,
         "Số lượng của \"Trà tắc\" không được vượt quá 9.999.999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Members send their store with the request, so the refusals are not caused by a lacking
        // store.
        const HttpResult r = rest(c.method, c.path, c.who, w.a, c.body);
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        // Three cases share status 403; only the exact text shows that the intended rule answered.
        EXPECT_EQ(messageOf(r), c.message);
    }
    // Checked after all the cases, so a partial write by any of them would be caught here.
    EXPECT_EQ(lineText(), before);
    // The line inserted by SQL is the one expected match; an item stored by the refused call would
    // raise the count to 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.ban_session_items WHERE session_id = $1"
                                         " AND product_name = 'Trà tắc'"),
                          {sessionId}),
              "1");
}
