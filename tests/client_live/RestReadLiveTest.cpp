// Reads built with the client, answered by the real back end: embedding, filters with awkward values, ordering,
// counts and ranges, singular answers.
#include "LiveWorld.h"
#include "support/Async.h"

#include "platform/backend/BackendError.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using namespace live;
using testsupport::runSync;

namespace {

// Text values that must reach SQL exactly as written, in an `eq` and inside an `in` list.
const QStringList kAwkward = {
    QStringLiteral("O'Brien's"),
    QStringLiteral("a,b"),
    QStringLiteral("(x)"),
    QStringLiteral("close) and, more"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("\"quoted\""),
    QStringLiteral("50% off"),
    QStringLiteral("+84 90 123"),
    QStringLiteral("Cà phê sữa đá"),
    QStringLiteral("back\\slash"),
    QStringLiteral("'; DROP TABLE cl_products; --"),
    QStringLiteral(" lead and trail "),
    QStringLiteral("star*"),
    QStringLiteral("x.eq.y"),
    QStringLiteral("a&b=c#d?e"),
    QStringLiteral("null"),
    QStringLiteral("{1,2}"),
    QStringLiteral(""),
};

// Ids of the S1 rows that tests refer to, generated before the inserts so that child rows can name
// their parents. awkwardCount is the number of rows added from kAwkward, used to work out expected
// sizes.
struct Catalog {
    QString drinks, food;
    QString cafe, tra, banhmi;
    QString o1, o2, o3;
    int awkwardCount = 0;
};

// S1: three named products with categories, the awkward names, three orders; S2: ranked products.
const Catalog &catalog() {
    // Built on the first call and shared by the whole process. A second build would break the
    // unique (store_id, sku) rule with "CF", and the sizes the tests expect rely on no other
    // product being added to S1.
    static Catalog *c = nullptr;
    if (c) return *c;
    const LiveWorld &w = LiveWorld::get();
    auto alice = client(w.aliceToken);
    auto bob = client(w.bobToken);
    // The eight ids fill the fields in declaration order, from drinks to o3; awkwardCount keeps
    // its 0 until the products are written.
    c = new Catalog{uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid(), uuid()};
    const std::string s1 = w.s1.toStdString();
    const std::string s2 = w.s2.toStdString();

    Json cats = Json::array({{{"id", c->drinks.toStdString()}, {"store_id", s1}, {"name", "Đồ uống"}},
                             {{"id", c->food.toStdString()}, {"store_id", s1}, {"name", "Đồ ăn"}}});
    runSync(alice->from("cl_categories").insert(cats).execute());

    // The rows list the same keys and spell out null. Bánh mì has no category, sku, rank,
    // is_active or updated_at, which makes it the row for the null cases. The two times are 01:30
    // and 02:30 in UTC.
    Json products = Json::array({
        {{"id", c->cafe.toStdString()}, {"store_id", s1}, {"category_id", c->drinks.toStdString()}, {"name", "Cà phê"},
         {"sku", "CF"}, {"price", 25000}, {"rank", 1}, {"is_active", true}, {"updated_at", "2025-03-01T08:30:00+07:00"}},
        {{"id", c->tra.toStdString()}, {"store_id", s1}, {"category_id", c->drinks.toStdString()}, {"name", "Trà đào"},
         {"sku", "TD"}, {"price", 30000}, {"rank", 2}, {"is_active", false}, {"updated_at", "2025-03-01T09:30:00+07:00"}},
        {{"id", c->banhmi.toStdString()}, {"store_id", s1}, {"category_id", nullptr}, {"name", "Bánh mì"},
         {"sku", nullptr}, {"price", 20000}, {"rank", nullptr}, {"is_active", nullptr}, {"updated_at", nullptr}},
    });
    // The skus AW0, AW1 and so on keep these rows distinct under the unique key. Price 1 and the
    // nulls keep them out of the price, rank, is_active and updated_at filters used later.
    for (int i = 0; i < kAwkward.size(); ++i)
        products.push_back({{"id", uuid().toStdString()}, {"store_id", s1}, {"category_id", nullptr},
                            {"name", kAwkward[i].toStdString()}, {"sku", "AW" + std::to_string(i)}, {"price", 1},
                            {"rank", nullptr}, {"is_active", nullptr}, {"updated_at", nullptr}});
    // select() makes the insert return its rows, so the size check proves that all 21 were
    // written: 3 named and 18 awkward.
    const Json written = runSync(alice->from("cl_products").insert(products).select("name").execute());
    EXPECT_EQ(written.size(), products.size());
    c->awkwardCount = int(kAwkward.size());

    Json ranked = Json::array();
    // Inserted out of order, with C and F tied on 1 and B and D both null, so that the second sort
    // column and the placing of nulls both show in the result.
    const std::vector<std::pair<const char *, Json>> ranks = {
        {"E", 3}, {"D", nullptr}, {"C", 1}, {"B", nullptr}, {"A", 2}, {"F", 1}};
    for (const auto &[name, rank] : ranks)
        ranked.push_back({{"store_id", s2}, {"name", name}, {"rank", rank}});
    runSync(bob->from("cl_products").insert(ranked).execute());

    Json orders = Json::array({
        {{"id", c->o1.toStdString()}, {"store_id", s1}, {"code", "VL-1"}, {"total", 55000}},
        {{"id", c->o2.toStdString()}, {"store_id", s1}, {"code", "VL-2"}, {"total", 20000}},
        {{"id", c->o3.toStdString()}, {"store_id", s1}, {"code", "VL-3"}, {"total", 0}},
    });
    runSync(alice->from("cl_orders").insert(orders).execute());
    // VL-1 has items with qty 1 and 3, VL-2 one with qty 1 and VL-3 none; the embedding test
    // depends on these numbers. The orders must already exist for the order_id references.
    Json items = Json::array({
        {{"order_id", c->o1.toStdString()}, {"product_id", c->cafe.toStdString()}, {"qty", 1}},
        {{"order_id", c->o1.toStdString()}, {"product_id", c->tra.toStdString()}, {"qty", 3}},
        {{"order_id", c->o2.toStdString()}, {"product_id", c->banhmi.toStdString()}, {"qty", 1}},
    });
    runSync(alice->from("cl_order_items").insert(items).execute());
    return *c;
}

std::unique_ptr<BackendClient> asAlice() { return client(LiveWorld::get().aliceToken); }

// Runs a request that is expected to fail and returns its error. Only BackendError is caught;
// another exception type passes through to the test.
BackendError errorOf(QCoro::Task<Json> task) {
    try {
        runSync(std::move(task));
    } catch (const BackendError &e) {
        return e;
    }
    // ADD_FAILURE marks the test failed but goes on, which a function with a return value needs,
    // as the fatal ASSERT macros work only in void functions. The caller then gets an error with
    // status 0.
    ADD_FAILURE() << "the request did not fail";
    return BackendError(0, {}, {});
}

} // namespace

TEST(LiveRead, EmbedsToOneToManyAndInner) {
    const Catalog &c = catalog();
    auto sb = asAlice();

    // to-one: an object, or null without a category
    const Json products = runSync(sb->from("cl_products")
                                      .select("name, category:cl_categories(name)")
                                      .in("id", Json{c.cafe.toStdString(), c.banhmi.toStdString()})
                                      .order("name", {.ascending = true})
                                      .execute());
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0]["name"], "Bánh mì");
    EXPECT_TRUE(products[0]["category"].is_null());
    EXPECT_EQ(products[1]["category"], Json({{"name", "Đồ uống"}}));

    // to-many, nested to-one, embedded order and limit; an order without items has []
    const Json orders = runSync(sb->from("cl_orders")
                                    .select("code,cl_order_items(qty,product:cl_products(name))")
                                    .eq("store_id", s1())
                                    .order("code", {.ascending = true})
                                    .order("qty", {.ascending = false, .referencedTable = "cl_order_items"})
                                    .execute());
    ASSERT_EQ(orders.size(), 3u);
    const Json &items1 = orders[0]["cl_order_items"];
    ASSERT_EQ(items1.size(), 2u);
    // qty sorts descending inside the embed, so Trà đào with 3 comes before Cà phê with 1, while
    // the parents keep their order by code.
    EXPECT_EQ(items1[0], Json({{"qty", 3}, {"product", {{"name", "Trà đào"}}}}));
    EXPECT_EQ(orders[2]["cl_order_items"], Json::array());

    const Json limited = runSync(sb->from("cl_orders")
                                     .select("code,cl_order_items(qty)")
                                     .eq("code", "VL-1")
                                     .order("qty", {.ascending = true, .referencedTable = "cl_order_items"})
                                     .limit(1, "cl_order_items")
                                     .execute());
    ASSERT_EQ(limited.size(), 1u);
    // The limit applies to the items and not to the orders: of qty 1 and 3, the ascending order
    // leaves 1.
    EXPECT_EQ(limited[0]["cl_order_items"], Json::array({{{"qty", 1}}}));

    // a filter on an embed only narrows the embed; with !inner it narrows the parents
    const Json narrowed = runSync(sb->from("cl_orders")
                                      .select("code,cl_order_items(qty)")
                                      .eq("store_id", s1())
                                      .gt("cl_order_items.qty", 2)
                                      .execute());
    // All three orders stay, although only VL-1 has an item with qty above 2.
    EXPECT_EQ(narrowed.size(), 3u);
    const Json inner = runSync(sb->from("cl_orders")
                                   .select("code,cl_order_items!inner(qty)")
                                   .eq("store_id", s1())
                                   .gt("cl_order_items.qty", 2)
                                   .execute());
    // VL-2, whose item has qty 1, and VL-3, which has no items, drop out. Within VL-1 the item
    // with qty 1 is filtered as well.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], Json({{"code", "VL-1"}, {"cl_order_items", Json::array({{{"qty", 3}}})}}));
}

TEST(LiveRead, AwkwardValuesArriveIntactInEqAndInLists) {
    const Catalog &c = catalog();
    auto sb = asAlice();
    const std::string other = "Cà phê";
    for (const QString &value : kAwkward) {
        SCOPED_TRACE(value.toStdString());
        const Json v(value.toStdString());
        const Json eq = runSync(sb->from("cl_products").select("name").eq("store_id", s1()).eq("name", v).execute());
        // Names are unique within S1, so exactly one row must come back; "null" has to match as
        // text and the empty string as an empty string.
        EXPECT_EQ(eq, Json::array({{{"name", v}}}));

        const Json in = runSync(
            sb->from("cl_products").select("name").eq("store_id", s1()).in("name", Json{v, other}).execute());
        QStringList expected{value, QString::fromStdString(other)};
        expected.sort();
        EXPECT_EQ(column(in), expected);

        // or_() takes the filter as raw text, so the value has to be quoted by the caller. sku CF
        // is the Cà phê row, which gives the same two names as the in list.
        const Json either = runSync(sb->from("cl_products")
                                        .select("name")
                                        .eq("store_id", s1())
                                        .or_("name.eq." + QueryBuilder::quoted(v) + ",sku.eq.CF")
                                        .execute());
        EXPECT_EQ(column(either), expected);

        const Json notIn = runSync(
            sb->from("cl_products").select("name").eq("store_id", s1()).not_("name", "in", Json{v}).execute());
        // The 3 named products plus 18 awkward ones, less the one excluded, make 20. name is NOT
        // NULL, so no row is lost to a null comparison and neq must give the same number.
        EXPECT_EQ(int(notIn.size()), 3 + c.awkwardCount - 1);
        const Json neq = runSync(sb->from("cl_products").select("name").eq("store_id", s1()).neq("name", v).execute());
        EXPECT_EQ(neq.size(), notIn.size());
    }
    // all of them in one list
    Json all = Json::array();
    for (const QString &value : kAwkward) all.push_back(value.toStdString());
    const Json in = runSync(sb->from("cl_products").select("name").in("name", all).execute());
    EXPECT_EQ(int(in.size()), c.awkwardCount);
    // an empty list matches nothing
    EXPECT_EQ(runSync(sb->from("cl_products").in("name", Json::array()).execute()), Json::array());
}

TEST(LiveRead, ComparisonPatternNullAndOrFilters) {
    catalog();
    auto sb = asAlice();
    auto names = [&](QueryBuilder q) { return column(runSync(q.select("name").eq("store_id", s1()).execute())); };
    using L = QStringList;

    // instants with an offset: "+" must not arrive as a space
    EXPECT_EQ(names(sb->from("cl_products").gte("updated_at", "2025-03-01T09:00:00+07:00")), L{"Trà đào"});
    // 02:30Z is the same instant as Trà đào's 09:30+07:00, so lt leaves it out and only 01:30Z
    // remains. The rows with a null updated_at match no comparison.
    EXPECT_EQ(names(sb->from("cl_products").lt("updated_at", "2025-03-01T02:30:00Z")), L{"Cà phê"});
    EXPECT_EQ(names(sb->from("cl_products").eq("updated_at", "2025-03-01T01:30:00+00:00")), L{"Cà phê"});
    // gt drops Bánh mì at exactly 20000, and lte keeps Trà đào at exactly 30000.
    EXPECT_EQ(names(sb->from("cl_products").gt("price", 20000).lte("price", 30000)), (L{"Cà phê", "Trà đào"}));

    // patterns: "*" is the wildcard, "%" is sent as it is
    EXPECT_EQ(names(sb->from("cl_products").like("name", "50%*")), L{"50% off"});
    EXPECT_EQ(names(sb->from("cl_products").ilike("name", "*o'brien*")), L{"O'Brien's"});
    EXPECT_EQ(names(sb->from("cl_products").ilike("name", "cà*")), (L{"Cà phê", "Cà phê sữa đá"}));

    // is / not is
    EXPECT_EQ(names(sb->from("cl_products").is("is_active", true)), L{"Cà phê"});
    // A null is_active is not false, so Bánh mì and the awkward rows stay out.
    EXPECT_EQ(names(sb->from("cl_products").is("is_active", false)), L{"Trà đào"});
    EXPECT_EQ(names(sb->from("cl_products").not_("rank", "is", nullptr)), (L{"Cà phê", "Trà đào"}));
    EXPECT_EQ(names(sb->from("cl_products").is("sku", nullptr)), L{"Bánh mì"});
    EXPECT_EQ(names(sb->from("cl_products").in("rank", Json{2, 5})), L{"Trà đào"});
    // Separate filters on one column combine with AND: the list finds CF and TD, then neq takes TD
    // away.
    EXPECT_EQ(names(sb->from("cl_products").filter("sku", "in", Json{"CF", "TD"}).neq("sku", "TD")), L{"Cà phê"});

    // or groups with quoted values
    EXPECT_EQ(names(sb->from("cl_products").or_(R"~(sku.eq.CF,name.eq."a,b",name.in.("(x)","close) and, more"))~")),
              (L{"(x)", "Cà phê", "a,b", "close) and, more"}));
    // rank above 1 finds Trà đào with 2. The nested group finds Cà phê, which is active and whose
    // price equals the 25000 bound.
    EXPECT_EQ(names(sb->from("cl_products").or_("rank.gt.1,and(is_active.is.true,price.gte.25000)")),
              (L{"Cà phê", "Trà đào"}));
}

TEST(LiveRead, OrderingOverSeveralColumnsWithNullsFirstOrLast) {
    catalog();
    auto sb = client(LiveWorld::get().bobToken);
    const Json s2(LiveWorld::get().s2.toStdString());
    // Joins the names in the order received, unlike column(), because the row order is what is
    // tested here.
    auto order = [&](QueryBuilder q) {
        QStringList out;
        for (const Json &r : runSync(q.select("name").eq("store_id", s2).execute()))
            out << QString::fromStdString(r["name"].get<std::string>());
        return out.join(QString());
    };
    // order() without options sorts descending with nulls last: E 3, A 2, then C and F tied on 1
    // and split by name, then B and D.
    EXPECT_EQ(order(sb->from("cl_products").order("rank").order("name", {.ascending = true})), "EAC" "FBD");
    EXPECT_EQ(order(sb->from("cl_products").order("rank", {.ascending = true, .nullsFirst = true}).order("name", {.ascending = true})),
              "BD" "CF" "AE");
    // name now descends as well, so the ties turn round: D before B and F before C.
    EXPECT_EQ(order(sb->from("cl_products").order("rank", {.ascending = false, .nullsFirst = true}).order("name")),
              "DB" "E" "A" "FC");
    // Ascending order also puts nulls last by default, so the three rows kept are F and C with 1
    // and A with 2.
    EXPECT_EQ(order(sb->from("cl_products").order("rank", {.ascending = true}).order("name").limit(3)), "FCA");
}

TEST(LiveRead, CountsRangesAndPaging) {
    catalog();
    auto sb = asAlice();
    // Both ends of range() are zero-based and inclusive: 10 to 19 gives ten rows, starting with n
    // = 11.
    const QueryResult page =
        runSync(sb->from("cl_many").select("n").order("n", {.ascending = true}).count().range(10, 19).executeWithCount());
    // 206 marks a partial answer; the count covers all 1005 matching rows and not only the page.
    EXPECT_EQ(page.status, 206);
    EXPECT_EQ(page.count, 1005);
    ASSERT_EQ(page.data.size(), 10u);
    EXPECT_EQ(page.data[0]["n"], 11);

    // head() asks for the count without the rows, so data is null; 1001 to 1005 make 5.
    const QueryResult head = runSync(sb->from("cl_many").select("n").gt("n", 1000).count().head().executeWithCount());
    EXPECT_EQ(head.count, 5);
    EXPECT_TRUE(head.data.is_null());

    const QueryResult none = runSync(sb->from("cl_many").eq("n", -1).count().executeWithCount());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.data, Json::array());

    // With a count requested, an offset of 2000 beyond the 1005 rows is answered with an error.
    const BackendError past = errorOf(sb->from("cl_many").count().range(2000, 2009).execute());
    EXPECT_EQ(past.status(), 416);
    EXPECT_EQ(past.code(), "PGRST103");
    // without a count, a page past the end is just empty
    EXPECT_EQ(runSync(sb->from("cl_many").range(2000, 2009).execute()), Json::array());

    // one answer holds at most 1000 rows; executeAll pages past that
    EXPECT_EQ(runSync(sb->from("cl_many").execute()).size(), 1000u);
    // n is the primary key, so paging by it has a total order in which rows neither repeat nor go
    // missing between pages.
    const QList<Json> all = runSync(sb->from("cl_many").executeAll({"n"}));
    ASSERT_EQ(all.size(), 1005);
    // The size alone would miss one row read twice and another skipped; the set counts distinct
    // values.
    std::set<int> seen;
    for (const Json &r : all) seen.insert(r["n"].get<int>());
    EXPECT_EQ(seen.size(), 1005u);
}

TEST(LiveRead, SingleAndMaybeSingle) {
    const Catalog &c = catalog();
    auto sb = asAlice();
    const Json one = runSync(sb->from("cl_products").select("id,name").eq("sku", "CF").single().execute());
    EXPECT_EQ(one, Json({{"id", c.cafe.toStdString()}, {"name", "Cà phê"}}));

    // "missing" finds no row, and "*" is only a marker in this loop for leaving the sku filter
    // out, which finds 21. single() reports both cases with the same error.
    for (const char *sku : {"missing", "*"}) {
        SCOPED_TRACE(sku);
        auto q = sb->from("cl_products").eq("store_id", s1());
        if (QByteArray(sku) != "*") q.eq("sku", sku);
        const BackendError e = errorOf(q.single().execute());
        EXPECT_EQ(e.status(), 406);
        EXPECT_EQ(e.code(), "PGRST116");
        EXPECT_TRUE(e.isNotSingular());
    }

    EXPECT_TRUE(runSync(sb->from("cl_products").eq("sku", "missing").maybeSingle().execute()).is_null());
    EXPECT_EQ(runSync(sb->from("cl_products").select("name").eq("sku", "TD").maybeSingle().execute()),
              Json({{"name", "Trà đào"}}));
    // maybeSingle() accepts zero rows, as above, but several rows are still an error.
    EXPECT_TRUE(errorOf(sb->from("cl_products").eq("store_id", s1()).maybeSingle().execute()).isNotSingular());
}
