// Writes through /rest/v1: inserts (one, many, columns, defaults), upserts, updates, deletes, singular writes,
// constraint errors, and values that must round-trip as plain data.
#include <gtest/gtest.h>

#include <QUuid>
#include "World.h"

using namespace world;

namespace {

// Creates, changes and deletes products as alice in store S1, then checks both the HTTP answer and
// what the tables hold afterwards. Each test starts with freshCategory(), which inserts a new
// category by SQL, and builds its request bodies with product(), which ties most rows to that
// category. Counting by category then shows what a request really wrote, without seeing rows from
// other tests. The rows are not cleaned up at the end, so a sku that must be unique in the store
// is either random or used just once.
QByteArray s1() { return World::get().s1.toUtf8(); }
// Asks for the written rows in the response; without this preference a successful write answers
// with an empty body.
const Headers kRepresentation = {{"Prefer", "return=representation"}};

// A category of S1 used only by one test, so tests do not see each other's rows.
QString freshCategory() {
    // toString() adds braces by default; the plain form is needed because the id is later pasted
    // into URL filters and SQL conditions.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    testsupport::TestBackend::instance().query(
        QStringLiteral("INSERT INTO t_categories (id, store_id, name) VALUES ($1, $2, 'write test') RETURNING id"),
        {id, World::get().s1});
    return id;
}

// Builds one product as JSON text. price is never set, so it shows the column default. An empty
// sku is left out instead of sent as text, which means objects with and without a sku have
// different key sets; the bulk test uses this on purpose.
QByteArray product(const QString &category, const QString &name, const QString &sku = {}, int qty = 1) {
    Json p = {{"store_id", World::get().s1.toStdString()}, {"category_id", category.toStdString()},
              {"name", name.toStdString()}, {"qty", qty}};
    if (!sku.isEmpty()) p["sku"] = sku.toStdString();
    return velico::dumpJson(p);
}

} // namespace

TEST(RestWrite, InsertsOneOrManyRows) {
    const QString cat = freshCategory();
    auto r = alice().post("/t_products", product(cat, "Một"));
    EXPECT_EQ(r.status, 201) << r.body.constData();
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.header("Content-Range"), "*/*");

    r = alice().post("/t_products?select=name,qty,price", "[" + product(cat, "Hai", {}, 2) + "," + product(cat, "Ba", {}, 3) + "]",
                     {{"Prefer", "return=representation,count=exact"}});
    ASSERT_EQ(r.status, 201) << r.body.constData();
    // The bodies carry no price, so 0.00 comes from the column default and shows that the response
    // reflects the stored row, not the input.
    EXPECT_EQ(r.json(), Json::parse(R"([{"name":"Hai","qty":2,"price":0.00},{"name":"Ba","qty":3,"price":0.00}])"));
    EXPECT_EQ(r.header("Content-Range"), "*/2");
    // The header is rebuilt from the preferences that were honoured: the request separated them
    // with a bare comma, the reply uses a comma and a space.
    EXPECT_EQ(r.header("Preference-Applied"), "return=representation, count=exact");

    // a single object still comes back as an array; Accept object makes it the bare object
    r = alice().post("/t_products?select=name", product(cat, "Bốn"), kRepresentation);
    EXPECT_TRUE(r.json().is_array());
    r = alice().post("/t_products?select=name", product(cat, "Năm"),
                     {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(r.json(), Json({{"name", "Năm"}}));

    // an empty array inserts nothing
    r = alice().post("/t_products", "[]", kRepresentation);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.json(), Json::array());
    // One row from the first request, two from the array and one from each of the two
    // single-object requests; the empty array adds none.
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), 5);
}

TEST(RestWrite, BulkKeysColumnsAndMissingDefaults) {
    const QString cat = freshCategory();
    // The first object has a sku key and the second has none. Without columns= such a mix is
    // refused as a whole, so not even the valid first row is stored.
    const QByteArray mixed = "[" + product(cat, "A", "K1") + "," + product(cat, "B") + "]";
    auto r = alice().post("/t_products", mixed);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "PGRST102");
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), 0);

    // with columns= the missing keys become NULL, or the column default with missing=default
    r = alice().post("/t_products?columns=store_id,category_id,name,sku,qty&select=name,sku,qty", mixed, kRepresentation);
    ASSERT_EQ(r.status, 201) << r.body.constData();
    EXPECT_TRUE(r.json()[1]["sku"].is_null());

    // Json::array makes the outer list an array. Each inner list holds only pairs that start with
    // a string, so nlohmann turns it into an object. The second object lacks qty, which the next
    // two requests treat differently.
    const QByteArray noQty = velico::dumpJson(Json::array(
        {{{"store_id", s1().toStdString()}, {"category_id", cat.toStdString()}, {"name", "C"}, {"qty", 7}},
         {{"store_id", s1().toStdString()}, {"category_id", cat.toStdString()}, {"name", "D"}}}));
    r = alice().post("/t_products?columns=store_id,category_id,name,qty&select=name,qty", noQty, kRepresentation);
    // qty is listed in columns=, so the row without it gets an explicit NULL, and PostgreSQL does
    // not apply a default to an explicit NULL.
    EXPECT_EQ(r.status, 400) << "NULL into a NOT NULL column: " << r.body.constData();
    EXPECT_EQ(r.json()["code"], "23502");
    r = alice().post("/t_products?columns=store_id,category_id,name,qty&select=name,qty", noQty,
                     {{"Prefer", "return=representation, missing=default"}});
    ASSERT_EQ(r.status, 201) << r.body.constData();
    // C keeps the 7 it sent, and D, which sent nothing, gets the column default 0.
    EXPECT_EQ(r.json(), Json::parse(R"([{"name":"C","qty":7},{"name":"D","qty":0}])"));

    r = alice().post("/t_products", R"({"name":"x","no_such_column":1})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "PGRST204");
}

TEST(RestWrite, UpsertsMergeOrIgnoreDuplicates) {
    const QString cat = freshCategory();
    // The random part keeps the sku from meeting one already in the store, which would turn the
    // first upsert into an update and its 201 into 200.
    const QByteArray sku = "UP-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUtf8();
    const Headers merge = {{"Prefer", "resolution=merge-duplicates,return=representation"}};
    auto r = alice().post("/t_products?on_conflict=store_id,sku&select=name,qty", product(cat, "Đầu", sku, 1), merge);
    EXPECT_EQ(r.status, 201) << r.body.constData();
    // Same store and sku as the row just inserted, so name and qty are overwritten. The status
    // tells the two outcomes apart: 201 when a row was created, 200 when rows were only updated.
    r = alice().post("/t_products?on_conflict=store_id,sku&select=name,qty", product(cat, "Sau", sku, 9), merge);
    EXPECT_EQ(r.status, 200) << "only updated: " << r.body.constData();
    EXPECT_EQ(r.json(), Json::parse(R"([{"name":"Sau","qty":9}])"));
    r = alice().post("/t_products?on_conflict=store_id,sku&select=name", product(cat, "Bỏ qua", sku, 5),
                     {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
    EXPECT_EQ(r.status, 201);
    // The conflicting row is skipped and therefore not returned, although the status is still 201.
    // The query below confirms that the stored name was left alone.
    EXPECT_EQ(r.json(), Json::array());
    EXPECT_EQ(testsupport::TestBackend::instance().scalar("SELECT name FROM t_products WHERE sku = $1", {QString(sku)}), "Sau");

    // without on_conflict the primary key is the target
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // This body has no sku, so the only thing the two requests can collide on is the id. The first
    // one creates the row and the second one renames it.
    Json withId = Json::parse(product(cat, "Theo khóa"));
    withId["id"] = id.toStdString();
    EXPECT_EQ(alice().post("/t_products", velico::dumpJson(withId), merge).status, 201);
    withId["name"] = "Theo khóa 2";
    EXPECT_EQ(alice().post("/t_products", velico::dumpJson(withId), merge).status, 200);
}

TEST(RestWrite, UpdatesAndDeletesFilteredRows) {
    const QString cat = freshCategory();
    alice().post("/t_products", "[" + product(cat, "U1", {}, 1) + "," + product(cat, "U2", {}, 2) + "," +
                                    product(cat, "U3", {}, 3) + "]");
    const QByteArray inCat = "category_id=eq." + cat.toUtf8();

    auto r = alice().patch("/t_products?" + inCat + "&qty=gte.2", R"({"qty":20})");
    EXPECT_EQ(r.status, 204);
    // U2 and U3 have a qty of at least 2, so two rows changed, written as the zero-based range
    // 0-1.
    EXPECT_EQ(r.header("Content-Range"), "0-1/*");
    r = alice().patch("/t_products?select=name,qty&" + inCat + "&name=eq.U1", R"({"qty":10,"name":"U1b"})",
                      {{"Prefer", "return=representation,count=exact"}});
    ASSERT_EQ(r.status, 200);
    // The update changes the very name it filters on, yet the row is still returned, so the
    // response has to come from the update itself and not from running the filter again.
    EXPECT_EQ(r.json(), Json::parse(R"([{"name":"U1b","qty":10}])"));
    EXPECT_EQ(r.header("Content-Range"), "0-0/1");
    r = alice().patch("/t_products?" + inCat + "&name=eq.nobody", R"({"qty":1})");
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(r.header("Content-Range"), "*/*");

    // qty=eq.20 matches the two rows raised to 20 above and leaves U1b, which has 10, for the
    // delete that follows.
    r = alice().del("/t_products?select=name&" + inCat + "&qty=eq.20&order=name", kRepresentation);
    ASSERT_EQ(r.status, 200);
    // The extra parentheses are needed because the macro would take the comma inside the braces as
    // the start of another argument.
    EXPECT_EQ(names(r.json()), (QStringList{"U2", "U3"}));
    r = alice().del("/t_products?" + inCat);
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), 0);
}

TEST(RestWrite, UnfilteredUpdateOrDeleteIsRefused) {
    const QString cat = freshCategory();
    alice().post("/t_products", product(cat, "Giữ lại"));
    // Counts the whole table, because a request without a filter would reach every row and not
    // just this category.
    const int before = countRows("t_products");
    auto r = alice().patch("/t_products", R"({"qty":0})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["code"], "21000");
    r = alice().del("/t_products");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(countRows("t_products"), before);
}

TEST(RestWrite, SingularWritesRollBackWhenNotExactlyOneRow) {
    const QString cat = freshCategory();
    alice().post("/t_products", "[" + product(cat, "S1", {}, 1) + "," + product(cat, "S2", {}, 1) + "]");
    const Headers object = {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", "return=representation"}};
    auto r = alice().patch("/t_products?category_id=eq." + cat.toUtf8(), R"({"qty":99})", object);
    EXPECT_EQ(r.status, 406);
    EXPECT_EQ(r.json()["code"], "PGRST116");
    // The 406 alone does not show that nothing was written. Both rows match the filter, so a
    // missing rollback would leave two rows with a qty of 99.
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "' AND qty = 99"), 0);
    r = alice().del("/t_products?category_id=eq." + cat.toUtf8(), object);
    EXPECT_EQ(r.status, 406);
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), 2);
    // The name filter narrows the match to S1, and the same headers now succeed and return a bare
    // object.
    r = alice().patch("/t_products?select=qty&category_id=eq." + cat.toUtf8() + "&name=eq.S1", R"({"qty":5})", object);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), Json({{"qty", 5}}));
}

TEST(RestWrite, ConstraintAndValueErrorsMapToStatuses) {
    const QString cat = freshCategory();
    const QByteArray sku = "DUP-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUtf8();
    // Must succeed first, since the first case below needs an existing row with this sku to
    // collide with.
    ASSERT_EQ(alice().post("/t_products", product(cat, "One", sku)).status, 201);
    struct Case {
        QByteArray method, path, body;
        int status;
        std::string code;
    };
    // The codes are PostgreSQL's own SQLSTATE values. A repeated sku and a category id that does
    // not exist are conflicts with stored data and give 409. A missing name and text that cannot
    // be read as a number or uuid are faults in the request and give 400, whether the bad value
    // sits in a filter or in the body.
    const std::vector<Case> cases = {
        {"POST", "/t_products", product(cat, "Two", sku), 409, "23505"},
        {"POST", "/t_products", product(QUuid::createUuid().toString(QUuid::WithoutBraces), "Orphan"), 409, "23503"},
        {"POST", "/t_products", R"({"store_id":")" + s1() + R"(","qty":1})", 400, "23502"},
        {"GET", "/t_products?qty=eq.abc", {}, 400, "22P02"},
        {"PATCH", "/t_products?id=eq.not-a-uuid", R"({"qty":1})", 400, "22P02"},
        {"POST", "/t_products", R"({"store_id":")" + s1() + R"(","name":"x","qty":"many"})", 400, "22P02"},
    };
    for (const auto &c : cases) {
        const auto r = alice().send(c.method, c.path, c.body, {});
        EXPECT_EQ(r.status, c.status) << c.path.constData() << " " << r.body.constData();
        EXPECT_EQ(r.json()["code"], c.code) << r.body.constData();
        // The three keys must be present in every error, even when there is nothing to put in
        // them, so presence is tested and not content.
        EXPECT_TRUE(r.json().contains("message") && r.json().contains("details") && r.json().contains("hint"));
    }
    // Only One may be counted; Two uses the same category and would raise the number to 2.
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), 1);
}

TEST(RestWrite, AwkwardValuesRoundTripAsPlainData) {
    const QString cat = freshCategory();
    // Each value contains something with a meaning in SQL, in URLs or in the filter syntax:
    // quotes, commas, parentheses, wildcards, a plus sign, outer spaces, or a whole or=
    // expression. They must all differ, because each is also stored as a sku in the same store.
    const QStringList values = {
        "O'Brien \"quoted\"",  "a,b,c",        "(paren) [x] {y}", "100% + 5%_x", "+84 90 123",
        "Phở bò đặc biệt 🍜",  "'; DROP TABLE t_products; --", "back\\slash", "*star*", " lead and trail ",
        "or=(a.eq.1)",        "null",          "",
    };
    for (const QString &v : values) {
        Json body = Json::parse(product(cat, v));
        body["sku"] = v.toStdString();
        body["meta"] = {{"note", v.toStdString()}};
        const auto created = alice().post("/t_products?select=id,name", velico::dumpJson(body), kRepresentation);
        ASSERT_EQ(created.status, 201) << v.toStdString() << created.body.constData();
        EXPECT_EQ(created.json()[0]["name"], v.toStdString());

        const QByteArray inCat = "&category_id=eq." + cat.toUtf8();
        // After eq. the rest of the parameter is the value, so commas and parentheses need no
        // quoting here, only URL encoding.
        auto r = alice().get("/t_products?select=name,sku,meta&name=eq." + enc(v) + inCat);
        ASSERT_EQ(r.status, 200) << v.toStdString();
        ASSERT_EQ(r.json().size(), 1u) << v.toStdString();
        EXPECT_EQ(r.json()[0]["sku"], v.toStdString());
        EXPECT_EQ(r.json()[0]["meta"]["note"], v.toStdString());

        QString quoted = v;
        // Backslashes have to be doubled first. In the other order, the backslash placed before
        // each quote would itself be doubled and the quote would end the value early.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        // Inside in.() and or=() commas and parentheses are syntax, so the value is wrapped in
        // double quotes. Unquoted, a,b,c would be read as three items.
        r = alice().get("/t_products?select=name&sku=in.(" + enc("\"" + quoted + "\",other") + ")" + inCat);
        ASSERT_EQ(r.status, 200) << v.toStdString();
        EXPECT_EQ(r.json().size(), 1u) << "in-list: " << v.toStdString();
        r = alice().get("/t_products?select=name&or=(" + enc("sku.eq.\"" + quoted + "\",sku.eq.zzz") + ")" + inCat);
        EXPECT_EQ(r.json().size(), 1u) << "or: " << v.toStdString();
        r = alice().patch("/t_products?name=eq." + enc(v) + inCat, velico::dumpJson(Json{{"qty", 42}}));
        // Exactly one row changed, so * and % in a name acted as plain characters under eq.
        EXPECT_EQ(r.header("Content-Range"), "0-0/*") << v.toStdString();
    }
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "'"), int(values.size()));
    EXPECT_EQ(countRows("t_products", "category_id = '" + cat + "' AND qty = 42"), int(values.size()));
}
