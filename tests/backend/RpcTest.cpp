// /rest/v1/rpc: named arguments, result shapes (scalar, row, set of rows, set of scalars, void), read-only GET
// calls, errors raised by functions, and the per-request settings functions see.
#include <gtest/gtest.h>

#include <QUuid>
#include "World.h"

using namespace world;

// Calls database functions through /rpc and checks how arguments go in and how each kind of result
// comes back. POST takes the arguments from a JSON body and GET from the query string; on
// functions that return rows, the remaining query parameters shape and filter the result. Tests
// that need data insert it by SQL through TestBackend, then call as alice, bob, an anonymous
// client or the service role, and read the tables again where a function writes.
TEST(Rpc, ScalarResultsWithNamedAndDefaultArguments) {
    // Called for its side effect of setting up the shared world before the first request.
    World::get();
    struct Case {
        QByteArray method, path, body;
        QByteArray expected;
    };
    // t_add with only a=2 gives 3, so its argument b defaults to 1. The GET case passes both
    // numbers as text in the URL and still gets a numeric sum.
    const std::vector<Case> cases = {
        {"POST", "/rpc/t_add", R"({"a":2,"b":40})", "42"},
        {"POST", "/rpc/t_add", R"({"a":2})", "3"},
        {"GET", "/rpc/t_add?a=5&b=5", {}, "10"},
        {"POST", "/rpc/t_echo", R"({"any":["json",1,{"x":null}]})", R"({"any": ["json", 1, {"x": null}]})"},
    };
    for (const auto &c : cases) {
        const auto r = alice().send(c.method, c.path, c.body, {});
        EXPECT_EQ(r.status, 200) << c.path.constData() << r.body.constData();
        // Both sides are parsed, so differences in spacing do not count.
        EXPECT_EQ(r.json(), Json::parse(c.expected)) << c.path.constData();
    }
}

TEST(Rpc, RowResultsAcceptSelectFiltersOrderAndCount) {
    const World &w = World::get();
    const QString cat = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto &be = testsupport::TestBackend::instance();
    // The category exists so that the calls below can filter on it; other cheap products in the
    // store would otherwise show up in the result and the total.
    be.query(QStringLiteral("INSERT INTO t_categories (id, store_id, name) VALUES ($1, $2, 'rpc') RETURNING id"), {cat, w.s1});
    be.query(QStringLiteral("INSERT INTO t_products (store_id, category_id, name, price) VALUES"
                            " ($1, $2, 'rpc-a', 1), ($1, $2, 'rpc-b', 2), ($1, $2, 'rpc-c', 3) RETURNING id"),
             {w.s1, cat});

    auto r = alice().post("/rpc/t_products_cheaper?select=name,price&category_id=eq." + cat.toUtf8() +
                              "&order=price.desc&limit=2",
                          R"({"max_price":2.5})", {{"Prefer", "count=exact"}});
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_EQ(r.json(), Json::parse(R"([{"name":"rpc-b","price":2.00},{"name":"rpc-a","price":1.00}])"));
    // A max_price of 2.5 admits the rows at 1 and 2 but not the one at 3. The total of 2 is
    // counted after the category filter, and limit=2 cuts nothing off, so the status is 200.
    EXPECT_EQ(r.header("Content-Range"), "0-1/2");

    // a function returning one row gives an object; a set of scalars an array
    const QString order = QUuid::createUuid().toString(QUuid::WithoutBraces);
    be.query(QStringLiteral("INSERT INTO t_orders (id, store_id, code) VALUES ($1, $2, 'RPC-1') RETURNING id"), {order, w.s1});
    r = alice().post("/rpc/t_one_order?select=code", velico::dumpJson(Json{{"p_id", order.toStdString()}}));
    ASSERT_EQ(r.status, 200) << r.body.constData();
    // The single row comes back as a bare object without any special Accept header.
    EXPECT_EQ(r.json(), Json({{"code", "RPC-1"}}));
    r = alice().get("/rpc/t_names?p_store=" + w.s2.toUtf8());
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_TRUE(r.json().is_array());

    // the caller's row security applies inside invoker functions
    r = Api::user(w.bobToken).post("/rpc/t_products_cheaper?category_id=eq." + cat.toUtf8(), R"({"max_price":100})");
    // All three prices are below 100, so the empty array is the effect of bob's row security and
    // not of the price limit.
    EXPECT_EQ(r.json(), Json::array());
}

TEST(Rpc, VoidFunctionsAnswerNoContentAndWrite) {
    const World &w = World::get();
    auto &be = testsupport::TestBackend::instance();
    // The string from get() is a temporary, but it lives until the end of the statement, by which
    // time QString has copied its characters.
    const QString id = be.query(QStringLiteral("INSERT INTO t_products (store_id, name, qty) VALUES ($1, 'bump', 1) RETURNING id"),
                                {w.s1})[0]["id"].get<std::string>().c_str();
    auto r = alice().post("/rpc/t_bump", velico::dumpJson(Json{{"p_id", id.toStdString()}, {"p_delta", 4}}));
    EXPECT_EQ(r.status, 204) << r.body.constData();
    EXPECT_TRUE(r.body.isEmpty());
    // Started at 1 and raised by 4.
    EXPECT_EQ(be.scalar("SELECT qty FROM t_products WHERE id = $1", {id}), "5");
    // GET runs read-only: a function that writes fails and changes nothing
    r = alice().get("/rpc/t_bump?p_id=" + id.toUtf8() + "&p_delta=1");
    EXPECT_EQ(r.status, 405);
    // 25006 is PostgreSQL's code for a write in a read-only transaction, passed on here with
    // status 405.
    EXPECT_EQ(r.json()["code"], "25006");
    EXPECT_EQ(be.scalar("SELECT qty FROM t_products WHERE id = $1", {id}), "5");
}

TEST(Rpc, UnknownFunctionsArgumentsAndRaisedErrors) {
    World::get();
    struct Case {
        QByteArray method, path, body;
        int status;
        std::string code;
    };
    // Functions are looked up by name together with argument names: leaving out the required a or
    // adding an unknown c gives the same 404 as an unknown function. A value of the wrong type
    // fails later, as 400. mint_user_token must answer alice exactly as if it did not exist.
    const std::vector<Case> cases = {
        {"POST", "/rpc/no_such_fn", "{}", 404, "PGRST202"},
        {"POST", "/rpc/t_add", R"({"b":1})", 404, "PGRST202"},
        {"POST", "/rpc/t_add", R"({"a":1,"c":2})", 404, "PGRST202"},
        {"POST", "/rpc/t_add", R"({"a":"x"})", 400, "22P02"},
        {"PATCH", "/rpc/t_add", R"({"a":1})", 405, "PGRST101"},
        {"POST", "/rpc/mint_user_token", R"({"p_user_id":"00000000-0000-0000-0000-000000000000"})", 404, "PGRST202"},
    };
    for (const auto &c : cases) {
        const auto r = alice().send(c.method, c.path, c.body, {});
        EXPECT_EQ(r.status, c.status) << c.path.constData() << " " << r.body.constData();
        EXPECT_EQ(r.json()["code"], c.code) << r.body.constData();
    }
    const auto r = alice().post("/rpc/t_fail", R"({"msg":"Không đủ hàng"})");
    EXPECT_EQ(r.status, 400);
    // The code, detail and hint raised inside the function reach the client unchanged, including
    // the non-ASCII message.
    EXPECT_EQ(r.json(), Json::parse(R"({"code":"P0001","details":"the detail","hint":"the hint","message":"Không đủ hàng"})"));
}

TEST(Rpc, FunctionsSeeTheRequestRoleClaimsAndHeaders) {
    const World &w = World::get();
    // Three headers with different fates: x-store-id also appears as the store, X-Custom is passed
    // on under its lower-case name, and Cookie must not reach the function at all.
    auto r = alice().with("x-store-id", w.s1.toUtf8()).with("X-Custom", "abc").with("Cookie", "secret=1")
                 .post("/rpc/t_whoami", "{}");
    ASSERT_EQ(r.status, 200) << r.body.constData();
    Json me = r.json();
    EXPECT_EQ(me["uid"], w.alice.toStdString());
    EXPECT_EQ(me["role"], "authenticated");
    EXPECT_EQ(me["user"], "authenticated");
    EXPECT_EQ(me["store"], w.s1.toStdString());
    EXPECT_EQ(me["method"], "POST");
    EXPECT_EQ(me["path"], "/rpc/t_whoami");
    EXPECT_EQ(me["headers"]["x-custom"], "abc");
    EXPECT_FALSE(me["headers"].contains("cookie"));

    // Without a token or a store header, uid and store are null rather than empty text, so
    // functions can test them with IS NULL.
    me = Api::anon().get("/rpc/t_whoami").json();
    EXPECT_TRUE(me["uid"].is_null());
    EXPECT_EQ(me["role"], "anon");
    EXPECT_EQ(me["user"], "anon");
    EXPECT_TRUE(me["store"].is_null());
    EXPECT_EQ(Api::service().get("/rpc/t_whoami").json()["user"], "service_role");
}
