// Reads through /rest/v1: select shaping, filters, ordering, paging, embedding, singular responses.
#include <gtest/gtest.h>

#include <QUuid>
#include "World.h"

using namespace world;

namespace {

// Sends GET and HEAD requests to the REST endpoint, signed in or anonymous, and compares status,
// headers and JSON with rows whose contents are known in advance. catalog() writes those rows by
// SQL on first use and returns their ids; except for the row-cap test, each test calls it before
// its first request. The rows are shared, so no test may change them. s1Filter() narrows a query
// to store S1, whose five products and three orders are the basis of the expected lists. Those
// lists name every match in S1, so one more product or order there would break them.
struct Catalog {
    QString drinks, food;
    QString cafe, tra, banhmi, nuoc, promo, den;
    QString o1, o2, o3, o4;
};

// Fills the tables once per process: the first call inserts everything, and later calls return the
// same ids before any SQL runs. The object stays allocated until the process ends, so references
// to it remain valid across tests.
const Catalog &catalog() {
    static Catalog *c = nullptr;
    if (c) return *c;
    const World &w = World::get();
    auto &be = testsupport::TestBackend::instance();
    // The ids fill the struct in declaration order: two categories, six products, four orders. A
    // new field needs its own uuid() at the same position, or the ids after it shift and the last
    // one stays empty.
    c = new Catalog{uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid()};
    be.query(QStringLiteral("INSERT INTO t_categories (id, store_id, name) VALUES ($1, $3, 'Drinks'), ($2, $3, 'Food')"
                            " RETURNING id"),
             {c->drinks, c->food, w.s1});
    // The rows differ so that each filter has something to hit and something to miss: a NULL sku,
    // a sku with a comma, a name with a comma and parentheses, a name with % and +, a zero qty and
    // one inactive product. CF1 occurs in both stores, so a query for it also shows whether the
    // other store's row stays hidden.
    be.query(QStringLiteral(
                 "INSERT INTO t_products (id, store_id, category_id, name, sku, price, qty, tags, meta, is_active) VALUES"
                 " ($1, $7, $9, 'Cà phê sữa', 'CF1', 25000, 10, '{drink,hot}', '{\"color\":\"brown\",\"size\":{\"ml\":200}}', true),"
                 " ($2, $7, $9, 'Trà đào', 'TD1', 30000.5, 0, '{drink,cold}', '{\"color\":\"orange\"}', true),"
                 " ($3, $7, $10, 'Bánh mì', NULL, 20000, 5, '{food}', NULL, true),"
                 " ($4, $7, NULL, 'Nước, suối (lớn)', 'N,1', 10000, 24, '{}', NULL, true),"
                 " ($5, $7, NULL, '50% off+more', 'P+1', 0, 3, '{}', NULL, false),"
                 " ($6, $8, NULL, 'Cà phê đen', 'CF1', 20000, 7, '{drink}', NULL, true) RETURNING id"),
             {c->cafe, c->tra, c->banhmi, c->nuoc, c->promo, c->den, w.s1, w.s2, c->drinks, c->food});
    // VL-1 has both a creator and an approver, VL-2 has no approver, VL-3 has no status, and VL-9
    // belongs to the second store. The embed tests rely on these gaps for their null cases.
    be.query(QStringLiteral(
                 "INSERT INTO t_orders (id, store_id, code, total, status, created_by, approved_by, created_at) VALUES"
                 " ($1, $5, 'VL-1', 55000, 'paid', $7, $8, '2025-01-01T01:00:00Z'),"
                 " ($2, $5, 'VL-2', 20000, 'open', $8, NULL, '2025-01-01T02:00:00Z'),"
                 " ($3, $5, 'VL-3', 0, NULL, $7, NULL, '2025-01-01T03:00:00Z'),"
                 " ($4, $6, 'VL-9', 40000, 'paid', $9, NULL, '2025-01-01T04:00:00Z') RETURNING id"),
             {c->o1, c->o2, c->o3, c->o4, w.s1, w.s2, w.alice, w.carol, w.bob});
    be.query(QStringLiteral("INSERT INTO t_order_items (order_id, product_id, qty, price) VALUES"
                            " ($1, $4, 1, 25000), ($1, $5, 1, 30000), ($2, $6, 1, 20000), ($3, NULL, 0, 0),"
                            " ($7, $8, 2, 20000) RETURNING id"),
             {c->o1, c->o2, c->o3, c->cafe, c->tra, c->banhmi, c->o4, c->den});
    // Removes the zero-quantity line just added to VL-3. That leaves VL-3 as the S1 order without
    // items, which the empty-embed and is.null checks need.
    be.exec(QStringLiteral("DELETE FROM t_order_items WHERE qty = 0"));
    return *c;
}

QByteArray s1Filter() { return "store_id=eq." + World::get().s1.toUtf8(); }

} // namespace

TEST(RestRead, ShapesColumnsWithAliasesCastsAndJsonPaths) {
    catalog();
    // %3E is an encoded >, so the paths are meta->>color, which yields text, and meta->size, which
    // yields JSON. The request has no store filter although both stores have a CF1, so the single
    // row expected below also shows that alice does not get the second store's product.
    const auto r = alice().get("/t_products?select=name,cost:price,qty::text,color:meta-%3E%3Ecolor,meta-%3Esize&sku=eq.CF1");
    ASSERT_EQ(r.status, 200) << r.body.constData();
    const Json rows = r.json();
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    // The keys are name, cost, qty, color and size; the last one has no alias and takes its name
    // from the final step of the JSON path.
    EXPECT_EQ(row.size(), 5u);
    EXPECT_EQ(row["name"], "Cà phê sữa");
    EXPECT_TRUE(row["cost"].is_number());
    // The ::text cast turns the number 10 into the string "10".
    EXPECT_EQ(row["qty"], "10");
    EXPECT_EQ(row["color"], "brown");
    EXPECT_EQ(row["size"], Json({{"ml", 200}}));
    // numeric keeps its scale as PostgreSQL renders it
    EXPECT_TRUE(r.body.contains("\"cost\":25000.00")) << r.body.constData();
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
}

TEST(RestRead, RowsRenderExactlyAsPostgresRendersThem) {
    const Catalog &c = catalog();
    const auto r = alice().get("/t_products?id=eq." + c.cafe.toUtf8());
    ASSERT_EQ(r.status, 200);
    // PostgreSQL's own rendering of the same row is the reference. jsonb keeps keys in an order of
    // its own, so both sides are parsed again as nlohmann::json, which sorts object keys, before
    // they are compared.
    const Json viaSql = testsupport::TestBackend::instance().query(
        QStringLiteral("SELECT to_jsonb(p) AS row FROM t_products p WHERE id = $1"), {c.cafe});
    // same values, member order aside
    EXPECT_EQ(nlohmann::json::parse(r.json()[0].dump()), nlohmann::json::parse(viaSql[0]["row"].dump()));
    // The suffix is +00:00 only while the session renders timestamps in UTC; another time zone
    // setting would change the text, though not the instant.
    EXPECT_TRUE(r.json()[0]["updated_at"].get<std::string>().ends_with("+00:00"));
}

TEST(RestRead, FiltersOfEveryKind) {
    catalog();
    struct Case {
        QByteArray query;
        QStringList expected;
    };
    // The expected lists follow character code order, because the requests below set no order= and
    // lists are compared position by position. A new case must list its names the same way.
    const QStringList all = {"50% off+more", "Bánh mì", "Cà phê sữa", "Nước, suối (lớn)", "Trà đào"};
    // Some results depend on SQL rules. not.in.(CF1,TD1) also loses Bánh mì, since its NULL sku
    // makes the test NULL rather than true. In the nested or, Trà đào passes price.gte.25000 but
    // fails qty.gt.0, so the inner and rejects it. not.or keeps rows that fail both conditions:
    // Trà đào has qty 0 and is active, while 50% off+more has qty 3 but is inactive. In like
    // patterns * works as the wildcard, and ilike must fold À to à.
    const std::vector<Case> cases = {
        {"name=eq." + enc("Trà đào"), {"Trà đào"}},
        {"name=neq." + enc("Trà đào"), {"50% off+more", "Bánh mì", "Cà phê sữa", "Nước, suối (lớn)"}},
        {"price=gt.20000", {"Cà phê sữa", "Trà đào"}},
        {"price=gte.20000", {"Bánh mì", "Cà phê sữa", "Trà đào"}},
        {"qty=lt.5", {"50% off+more", "Trà đào"}},
        {"qty=lte.5", {"50% off+more", "Bánh mì", "Trà đào"}},
        {"sku=in.(" + enc("\"N,1\",CF1,\"P+1\"") + ")", {"50% off+more", "Cà phê sữa", "Nước, suối (lớn)"}},
        {"sku=not.in.(CF1,TD1)", {"50% off+more", "Nước, suối (lớn)"}},
        {"sku=in.()", {}},
        {"sku=is.null", {"Bánh mì"}},
        {"category_id=not.is.null", {"Bánh mì", "Cà phê sữa", "Trà đào"}},
        {"is_active=is.false", {"50% off+more"}},
        {"name=like." + enc("*phê*"), {"Cà phê sữa"}},
        {"name=ilike." + enc("*À*"), {"Cà phê sữa", "Trà đào"}},
        {"name=like." + enc("50%*"), {"50% off+more"}},
        {"name=eq." + enc("Nước, suối (lớn)"), {"Nước, suối (lớn)"}},
        {"or=(" + enc("qty.eq.0,sku.is.null") + ")", {"Bánh mì", "Trà đào"}},
        {"or=(" + enc("and(price.gte.25000,qty.gt.0),name.eq.\"Nước, suối (lớn)\"") + ")", {"Cà phê sữa", "Nước, suối (lớn)"}},
        {"not.or=(" + enc("qty.gt.4,is_active.is.false") + ")", {"Trà đào"}},
        {"and=(" + enc("qty.gt.0,or(sku.eq.CF1,sku.eq.P+1)") + ")", {"50% off+more", "Cà phê sữa"}},
        {"tags=cs." + enc("{drink}"), {"Cà phê sữa", "Trà đào"}},
        {"meta-%3E%3Ecolor=eq.orange", {"Trà đào"}},
        {"name=like(any)." + enc("{Cà*,Trà*}"), {"Cà phê sữa", "Trà đào"}},
        {"qty=gt.3&price=lt.25000", {"Bánh mì", "Nước, suối (lớn)"}},
        {"id=not.is.null", all},
    };
    for (const auto &c : cases) {
        // The case text goes in as raw query parameters, so one case can carry several filters, as
        // in qty=gt.3&price=lt.25000. They are joined by AND with each other and with the store
        // filter, even when a case is an or group.
        const auto r = alice().get("/t_products?select=name&" + s1Filter() + "&" + c.query);
        ASSERT_EQ(r.status, 200) << c.query.constData() << " " << r.body.constData();
        EXPECT_EQ(names(r.json()), c.expected) << c.query.constData();
    }
}

TEST(RestRead, OrdersBySeveralColumnsWithNullsPlacement) {
    catalog();
    struct Case {
        QByteArray order;
        QStringList expected;
    };
    // Plain sku.desc puts Bánh mì first, since PostgreSQL treats NULL as the largest value in a
    // descending sort; nullslast moves it to the end. false sorts before true, so is_active.asc
    // starts with the one inactive product although its price is the lowest.
    const std::vector<Case> cases = {
        {"sku.asc.nullsfirst,name", {"Bánh mì", "Cà phê sữa", "Nước, suối (lớn)", "50% off+more", "Trà đào"}},
        {"sku.desc.nullslast", {"Trà đào", "50% off+more", "Nước, suối (lớn)", "Cà phê sữa", "Bánh mì"}},
        {"sku.desc", {"Bánh mì", "Trà đào", "50% off+more", "Nước, suối (lớn)", "Cà phê sữa"}},
        {"is_active.asc,price.desc", {"50% off+more", "Trà đào", "Cà phê sữa", "Bánh mì", "Nước, suối (lớn)"}},
    };
    for (const auto &c : cases) {
        const auto r = alice().get("/t_products?select=name&" + s1Filter() + "&order=" + c.order);
        ASSERT_EQ(r.status, 200) << r.body.constData();
        // Names are gathered in the order the rows arrive, since that order is what is under test.
        QStringList got;
        for (const Json &row : r.json()) got << QString::fromStdString(row["name"].get<std::string>());
        EXPECT_EQ(got, c.expected) << c.order.constData();
    }
}

TEST(RestRead, PagesWithLimitOffsetRangeAndCounts) {
    catalog();
    struct Case {
        QByteArray query;
        Headers headers;
        int status;
        QByteArray contentRange;
        int rows;
    };
    const QByteArray base = "/t_products?select=name&order=name&" + s1Filter();
    const Headers count = {{"Prefer", "count=exact"}};
    // All cases page over the same five names. With an exact count, a page that leaves rows out
    // gives 206 and a full one 200; without a count the total is * and the status stays 200.
    // limit=2&offset=4 reaches just the fifth row, hence 4-4/5. An offset of 6 lies past the five
    // rows and gives 416, as does the reversed range 3-1, while an unreadable range is ignored.
    // With limit=1 and Range 0-3 the narrower one wins.
    const std::vector<Case> cases = {
        {"&limit=2", {}, 200, "0-1/*", 2},
        {"&limit=2", count, 206, "0-1/5", 2},
        {"&limit=2&offset=4", count, 206, "4-4/5", 1},
        {"&limit=10", count, 200, "0-4/5", 5},
        {"&limit=0", count, 206, "*/5", 0},
        {"&offset=6", count, 416, "", 0},
        {"", {{"Range", "1-2"}}, 200, "1-2/*", 2},
        {"", {{"Range", "1-2"}, {"Prefer", "count=exact"}}, 206, "1-2/5", 2},
        {"&limit=1", {{"Range", "0-3"}}, 200, "0-0/*", 1},
        {"", {{"Range", "bogus"}}, 200, "0-4/*", 5},
        {"", {{"Range", "3-1"}}, 416, "", 0},
    };
    for (const auto &c : cases) {
        const auto r = alice().get(base + c.query, c.headers);
        EXPECT_EQ(r.status, c.status) << c.query.constData() << r.body.constData();
        // The body is an error object here, not a list of rows, so the range and row count are
        // skipped; those cases hold an empty range and 0 merely to fill the fields.
        if (c.status == 416) {
            EXPECT_EQ(r.json()["code"], "PGRST103");
            continue;
        }
        EXPECT_EQ(r.header("Content-Range"), c.contentRange) << c.query.constData();
        EXPECT_EQ(int(r.json().size()), c.rows) << c.query.constData();
    }
    // HEAD must report the same range and total as GET would, but without a body.
    const auto h = alice().head(base, count);
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.header("Content-Range"), "0-4/5");
    EXPECT_TRUE(h.body.isEmpty());
}

TEST(RestRead, CapsEveryResponseAtAThousandRows) {
    // Relies on t_many holding 1005 rows. No limit is sent, so the cut at 1000 comes from the
    // server, and the status is 206 because 1005 is more than was returned. The second request
    // shows that the last five rows can still be reached with an offset.
    const auto r = Api::anon().get("/t_many?select=n&order=n", {{"Prefer", "count=exact"}});
    ASSERT_EQ(r.status, 206) << r.body.constData();
    EXPECT_EQ(r.json().size(), 1000u);
    EXPECT_EQ(r.header("Content-Range"), "0-999/1005");
    const auto tail = Api::anon().get("/t_many?select=n&order=n&offset=1000");
    EXPECT_EQ(tail.json().size(), 5u);
}

// t_orders points to user_accounts through both created_by and approved_by, so each embed of that
// table names its column after the ! to pick one. Without it the request cannot be resolved, which
// the middle part checks.
TEST(RestRead, EmbedsRelatedRowsThroughForeignKeys) {
    const Catalog &c = catalog();
    const World &w = World::get();
    // to-many (array, [] when none), to-one (object or null), nested, aliased, hinted
    auto r = alice().get("/t_orders?select=code,items:t_order_items(qty,product:t_products(name)),"
                         "creator:user_accounts!created_by(display_name),approver:user_accounts!approved_by(display_name)"
                         "&order=code&" + s1Filter());
    ASSERT_EQ(r.status, 200) << r.body.constData();
    Json rows = r.json();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["code"], "VL-1");
    EXPECT_EQ(rows[0]["items"].size(), 2u);
    EXPECT_EQ(rows[0]["creator"], Json({{"display_name", "Alice"}}));
    EXPECT_EQ(rows[0]["approver"], Json({{"display_name", "Carol"}}));
    EXPECT_EQ(rows[1]["items"][0]["product"], Json({{"name", "Bánh mì"}}));
    EXPECT_TRUE(rows[1]["approver"].is_null());
    // An order without items gives an empty array, not null, whereas a to-one embed without a
    // target, such as the approver of VL-2, gives null.
    EXPECT_EQ(rows[2]["items"], Json::array());

    // the same target twice without a hint is ambiguous
    r = alice().get("/t_orders?select=code,user_accounts(display_name)");
    EXPECT_EQ(r.status, 300);
    EXPECT_EQ(r.json()["code"], "PGRST201");
    // One entry for each possible relationship, here through created_by and approved_by.
    EXPECT_EQ(r.json()["details"].size(), 2u);
    // embed by FK column name, and the reverse (to-many) direction from the parent
    r = alice().get("/t_products?select=name,category_id(name),t_order_items(qty)&id=eq." + c.cafe.toUtf8());
    ASSERT_EQ(r.status, 200) << r.body.constData();
    // The embedded object appears under the column's name, in place of the plain id.
    EXPECT_EQ(r.json()[0]["category_id"], Json({{"name", "Drinks"}}));
    EXPECT_EQ(r.json()[0]["t_order_items"].size(), 1u);
    // no relationship
    r = alice().get("/t_orders?select=code,t_many(n)");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "PGRST200");
    (void)w;
}

TEST(RestRead, EmbedFiltersOrderLimitAndInnerJoins) {
    catalog();
    // filters on a left embed only shrink it; !inner drops parents without matches
    auto r = alice().get("/t_orders?select=code,t_order_items(qty,price)&t_order_items.price=gte.25000&order=code&" +
                         s1Filter());
    ASSERT_EQ(r.status, 200) << r.body.constData();
    Json rows = r.json();
    ASSERT_EQ(rows.size(), 3u);
    // VL-1 has items at 25000 and 30000, and both pass gte.25000. The single item of VL-2 costs
    // 20000, so its list is empty but the order itself stays.
    EXPECT_EQ(rows[0]["t_order_items"].size(), 2u);
    EXPECT_EQ(rows[1]["t_order_items"].size(), 0u);

    r = alice().get("/t_orders?select=code,t_order_items!inner(qty,price)&t_order_items.price=gte.25000&" + s1Filter(),
                    {{"Prefer", "count=exact"}});
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_EQ(names(r.json(), "code"), QStringList{"VL-1"});
    // The total is taken after the inner join has dropped parents, so it is 1 and not 3.
    EXPECT_EQ(r.header("Content-Range"), "0-0/1");

    // per-embed order and limit
    r = alice().get("/t_orders?select=code,items:t_order_items(price)&items.order=price.desc&items.limit=1&code=eq.VL-1");
    ASSERT_EQ(r.status, 200) << r.body.constData();
    // The order and limit parameters use the alias items, not the table name. Of 25000 and 30000,
    // the descending sort with a limit of 1 keeps 30000.
    EXPECT_EQ(r.json()[0]["items"], Json::parse(R"([{"price":30000}])"));

    // rel=is.null / not.is.null filter parents by the embed being empty
    r = alice().get("/t_orders?select=code,t_order_items(qty)&t_order_items=is.null&" + s1Filter());
    EXPECT_EQ(names(r.json(), "code"), QStringList{"VL-3"});
    r = alice().get("/t_orders?select=code,t_order_items()&t_order_items=not.is.null&order=code&" + s1Filter());
    ASSERT_EQ(r.status, 200) << r.body.constData();
    // Empty parentheses join the relation for filtering without adding a key to the output.
    EXPECT_EQ(r.json(), Json::parse(R"([{"code":"VL-1"},{"code":"VL-2"}])"));
    // other operators on an embed are refused
    r = alice().get("/t_orders?select=code,t_order_items(qty)&t_order_items=eq.1");
    EXPECT_EQ(r.status, 400);
}

TEST(RestRead, SingularObjectOrNotAcceptable) {
    catalog();
    const Headers object = {{"Accept", "application/vnd.pgrst.object+json"}};
    auto r = alice().get("/t_products?select=name&sku=eq.TD1", object);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), Json({{"name", "Trà đào"}}));
    EXPECT_TRUE(r.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
    // Both ways to miss exactly one row give the same error: sku=eq.none matches nothing, and
    // qty=gt.0 matches four of the five products.
    for (const QByteArray &q : {QByteArray("sku=eq.none"), QByteArray("qty=gt.0")}) {
        r = alice().get("/t_products?select=name&" + s1Filter() + "&" + q, object);
        EXPECT_EQ(r.status, 406);
        EXPECT_EQ(r.json()["code"], "PGRST116");
    }
    // An unsupported media type is also a 406, so the error code is what tells it apart from a
    // wrong row count.
    r = alice().get("/t_products?select=name", {{"Accept", "text/html"}});
    EXPECT_EQ(r.status, 406);
    EXPECT_EQ(r.json()["code"], "PGRST107");
}
