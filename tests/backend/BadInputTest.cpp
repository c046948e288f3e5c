// Malformed requests get the REST service's status and error body, write nothing, and the server keeps serving.
#include <gtest/gtest.h>

#include "World.h"

using namespace world;

TEST(BadInput, EachGetsItsErrorAndNothingIsWritten) {
    const World &w = World::get();
    const Api alice = Api::user(w.aliceToken);
    auto &be = testsupport::TestBackend::instance();
    const QByteArray s1 = w.s1.toUtf8();
    // 11 MiB, 11,534,336 bytes, in a single name: the JSON around it is valid, so the size alone
    // is the reason for the 413.
    const QByteArray big(11 * 1024 * 1024, 'x');
    struct Case {
        // Each case carries its own Api because the last two need a bad token, while the others
        // must get past authentication to reach the error they are about.
        Api api;
        QByteArray method, path, body;
        Headers headers;
        int status;
        std::string code;
    };
    // Building the table sends nothing. Codes starting with PGRST belong to the REST layer, while
    // the five-character ones are PostgreSQL's own: 42703 is an unknown column, 42704 an unknown
    // type, and 22021 here comes from %00, which decodes to a NUL byte that PostgreSQL text cannot
    // hold.
    const std::vector<Case> cases = {
        {alice, "POST", "/t_products", "{\"name\": ", {}, 400, "PGRST102"},
        {alice, "POST", "/t_products", "[1,2]", {}, 400, "PGRST102"},
        {alice, "POST", "/t_products", "", {}, 400, "PGRST102"},
        {alice, "PATCH", "/t_products?name=eq.x", "[{\"qty\":1}]", {}, 400, "PGRST102"},
        {alice, "POST", "/t_products", "{\"name\":\"x\"}", {{"Content-Type", "text/csv"}}, 415, "PGRST107"},
        {alice, "POST", "/t_products", "{\"store_id\":\"" + s1 + "\",\"name\":\"" + big + "\"}", {}, 413, "PGRST413"},
        {alice, "GET", "/no_such_table", {}, {}, 404, "PGRST205"},
        {alice, "GET", "/t_products/extra", {}, {}, 404, "PGRST125"},
        {alice, "GET", "/t_products?select=nope", {}, {}, 400, "42703"},
        {alice, "GET", "/t_products?select=name,(", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?name=zz.1", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?qty=in.(1,2", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?or=(qty.eq.1", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?limit=-1", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?order=qty.upward", {}, {}, 400, "PGRST100"},
        {alice, "GET", "/t_products?name=eq.a%00b", {}, {}, 400, "22021"},
        {alice, "GET", "/t_products?select=name::nosuchtype", {}, {}, 400, "42704"},
        {alice, "GET", "/t_products", {}, {{"Accept-Profile", "auth"}}, 406, "PGRST106"},
        {alice, "PUT", "/t_products?id=eq.1", "{}", {}, 405, "PGRST117"},
        {alice, "GET", "/t_products", {}, {{"Prefer", "handling=strict, nonsense=1"}}, 400, "PGRST122"},
        {Api::user("not-a-token"), "GET", "/t_products", {}, {}, 401, "PGRST301"},
        {Api::user(w.aliceToken + "x"), "POST", "/t_products", "{\"store_id\":\"" + s1 + "\",\"name\":\"x\"}", {}, 401, "PGRST301"},
    };
    // Counted before the first request goes out, so a row inserted by any case shows up in the
    // comparison after the loop. A changed row would not, as only the number of rows is compared.
    const int before = countRows("t_products");
    for (const auto &c : cases) {
        const auto r = c.api.send(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(r.status, c.status) << c.method.constData() << " " << c.path.constData() << " " << r.body.left(300).constData();
        // Declared outside the macro so that the parsed value survives it. A body that is not JSON
        // ends the test here, since the checks below would have nothing to read.
        Json body;
        ASSERT_NO_THROW(body = r.json()) << r.body.left(200).constData();
        EXPECT_EQ(body.value("code", ""), c.code) << c.path.constData();
        // Only the presence of the four keys is required; details and hint may be null.
        for (const char *key : {"code", "message", "details", "hint"}) EXPECT_TRUE(body.contains(key)) << key;
    }
    EXPECT_EQ(countRows("t_products"), before);

    // the gateway's own bodies
    auto r = testsupport::httpRequest("GET", be.restUrl().toUtf8() + "/t_products");
    // These requests are put together by hand so that the key can be missing, wrong or moved to
    // the query, and the refusal comes before any table is touched.
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["message"], "No API key found in request");
    r = testsupport::httpRequest("GET", be.restUrl().toUtf8() + "/t_products", {{"apikey", "wrong"}});
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["message"], "Invalid API key");
    // Same status as the two above but a different origin: 42501 is PostgreSQL's insufficient
    // privilege, so the request got past the key check and was refused by the database.
    r = testsupport::httpRequest("GET", be.restUrl().toUtf8() + "/t_products?apikey=" + be.anonKey());
    EXPECT_EQ(r.status, 401) << "the key in the query is accepted; anon still has no rights";
    EXPECT_EQ(r.json()["code"], "42501");
    // This path hangs off the base address, not the REST one, so it meets no route at all.
    r = testsupport::httpRequest("GET", be.baseUrl().toUtf8() + "/nowhere");
    EXPECT_EQ(r.status, 404);

    // and the server still answers
    EXPECT_EQ(alice.get("/t_products?select=id&limit=1").status, 200);
}
