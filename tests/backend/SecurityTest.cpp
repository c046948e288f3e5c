// Row security: a store's rows are reachable only by its members, whatever header or filter a client sends;
// secret columns and private objects are unreachable; every change of a secured table reaches the outbox.
#include <gtest/gtest.h>

#include <QUuid>
#include "World.h"

using namespace world;

namespace {

// Ids of the seeded rows. product1 and order1 are in store s1 and product2 is in s2; item1 holds
// no store id and belongs to s1 only through order1.
struct Rows {
    QString product1, product2, order1, item1;
};

// One product and one order with an item in each store, named so the tests find only their own rows.
const Rows &rows() {
    // Seeded on the first call and kept until the process ends. Every test in the run shares these
    // rows, so a test that changed one for good would upset the others.
    static Rows *r = nullptr;
    if (r) return *r;
    const World &w = World::get();
    r = new Rows{uuid(), uuid(), uuid(), uuid()};
    auto &be = testsupport::TestBackend::instance();
    // The parameters are numbered by the list below, not by their place in the text: $1 and $2 are
    // the product ids, $3 and $4 their stores, so product1 goes with s1 and product2 with s2.
    be.query(QStringLiteral("INSERT INTO t_products (id, store_id, name, qty) VALUES ($1, $3, 'sec-one', 1),"
                            " ($2, $4, 'sec-two', 2) RETURNING id"),
             {r->product1, r->product2, w.s1, w.s2});
    be.query(QStringLiteral("INSERT INTO t_orders (id, store_id, code) VALUES ($1, $2, 'SEC-1') RETURNING id"), {r->order1, w.s1});
    be.query(QStringLiteral("INSERT INTO t_order_items (id, order_id, qty) VALUES ($1, $2, 1) RETURNING id"), {r->item1, r->order1});
    return *r;
}

// Bob is the outsider of s1 but has rows of his own in s2, so an empty answer about s1 cannot come
// from a login that sees nothing at all.
Api bob() { return Api::user(World::get().bobToken); }

} // namespace

TEST(Security, NonMembersReachNoneOfAStoresRowsWhateverTheySend) {
    const World &w = World::get();
    const Rows &r = rows();
    const QByteArray s1 = w.s1.toUtf8();
    // The same user three ways: no store header, a header naming the store he is not in, and a
    // header whose text would make a condition true if it were pasted into SQL.
    const std::vector<Api> outsiders = {bob(), bob().with("x-store-id", s1), bob().with("x-store-id", "' OR true --")};
    // Each path matches a seeded row or the store's own records, so an empty answer means the rows
    // were hidden, not that nothing was there. They cover filters by name, store, id and `or`, a
    // child table, an embed and the membership tables.
    const std::vector<QByteArray> reads = {
        "/t_products?name=eq.sec-one",
        "/t_products?store_id=eq." + s1,
        "/t_products?or=(store_id.eq." + s1 + ",name.eq.sec-one)",
        "/t_products?id=eq." + r.product1.toUtf8(),
        "/t_order_items?id=eq." + r.item1.toUtf8(),
        "/t_orders?select=code,t_order_items(qty)&code=eq.SEC-1",
        "/store_members?store_id=eq." + s1,
        "/stores?id=eq." + s1,
    };
    for (const Api &api : outsiders) {
        for (const QByteArray &path : reads) {
            const auto res = api.get(path);
            // Hidden rows give 200 and an empty list, not an error, so the caller cannot tell a
            // row he may not see from one that does not exist.
            EXPECT_EQ(res.status, 200) << path.constData();
            EXPECT_EQ(res.json(), Json::array()) << path.constData();
        }
        // writes: updates and deletes find nothing; inserts into S1 are refused
        EXPECT_EQ(api.patch("/t_products?id=eq." + r.product1.toUtf8(), R"({"qty":666})").header("Content-Range"), "*/*");
        // 204 comes back whether or not a row was deleted, so it proves nothing alone; the
        // database checks after the loop show that the rows are still there.
        EXPECT_EQ(api.del("/t_products?id=eq." + r.product1.toUtf8()).status, 204);
        EXPECT_EQ(api.del("/t_order_items?id=eq." + r.item1.toUtf8()).status, 204);
        // An update or delete passes over rows it cannot see, but an insert has a new row to
        // judge, and PostgreSQL raises 42501 when a policy rejects it. Hence an error here and
        // silence above.
        auto ins = api.post("/t_products", R"({"store_id":")" + s1 + R"(","name":"intruder"})");
        EXPECT_EQ(ins.status, 403) << ins.body.constData();
        EXPECT_EQ(ins.json()["code"], "42501");
        // The body names only an order, so the refusal has to come from the store of that order.
        ins = api.post("/t_order_items", R"({"order_id":")" + r.order1.toUtf8() + R"(","qty":9})");
        EXPECT_EQ(ins.status, 403) << ins.body.constData();
        ins = api.post("/store_members", R"({"store_id":")" + s1 + R"(","user_id":")" + w.bob.toUtf8() + R"(","role":"owner"})");
        EXPECT_EQ(ins.status, 403) << "joining by writing a membership: " << ins.body.constData();
    }
    // bob cannot move his own row into S1 either
    const auto moved = bob().patch("/t_products?id=eq." + r.product2.toUtf8(), R"({"store_id":")" + s1 + "\"}");
    // Unlike the patch of product1, this one finds its row, since product2 is Bob's to see. It
    // fails on the new store_id, which gives 403 instead of an empty match.
    EXPECT_EQ(moved.status, 403) << moved.body.constData();

    auto &be = testsupport::TestBackend::instance();
    // Read straight from the database, since the answers above tell only what Bob was shown: a
    // quantity of 666 here would mean one of the three patches got through.
    EXPECT_EQ(be.scalar("SELECT qty FROM t_products WHERE id = $1", {r.product1}), "1");
    EXPECT_EQ(be.scalar("SELECT store_id FROM t_products WHERE id = $1", {r.product2}), w.s2);
    EXPECT_EQ(countRows("t_order_items", "id = '" + r.item1 + "'"), 1);
    EXPECT_EQ(countRows("t_products", "name = 'intruder'"), 0);
    EXPECT_EQ(countRows("store_members", "user_id = '" + w.bob + "' AND store_id = '" + w.s1 + "'"), 0);
}

TEST(Security, MembersReachTheirStoresAndTheHeaderGrantsNothing) {
    const World &w = World::get();
    const Rows &r = rows();
    auto names = [](const HttpResult &res) { return world::names(res.json()); };
    // One query names both products, so differences between the answers below come from the caller
    // and the header alone.
    const QByteArray both = "/t_products?select=name&name=in.(sec-one,sec-two)";
    EXPECT_EQ(names(Api::user(w.aliceToken).get(both)), QStringList{"sec-one"});
    EXPECT_EQ(names(bob().get(both)), QStringList{"sec-two"});
    EXPECT_EQ(names(Api::user(w.carolToken).get(both)), (QStringList{"sec-one", "sec-two"}));
    EXPECT_EQ(names(Api::user(w.carolToken).with("x-store-id", w.s1.toUtf8()).get(both + "&store_id=eq." + w.s1.toUtf8())),
              QStringList{"sec-one"});
    EXPECT_EQ(names(Api::service().get(both)), (QStringList{"sec-one", "sec-two"}));
    // the header narrows reads to one store, and only to a store the user belongs to
    EXPECT_EQ(names(Api::user(w.carolToken).with("x-store-id", w.s2.toUtf8()).get(both)), QStringList{"sec-two"});
    // Header and membership must both allow a row. Alice is not in s2, so naming it leaves her
    // nothing; it does not fall back to her own store.
    EXPECT_EQ(names(Api::user(w.aliceToken).with("x-store-id", w.s2.toUtf8()).get(both)), QStringList{});
    EXPECT_EQ(names(Api::user(w.aliceToken).with("x-store-id", "not-a-store").get(both)), QStringList{});
    // writes follow membership, whatever store the header still names
    const auto seeded = Api::user(w.aliceToken).with("x-store-id", w.s2.toUtf8())
                            .post("/t_products", R"({"store_id":")" + w.s1.toUtf8() + R"(","name":"sec-seed"})");
    // The name sec-seed is outside the `both` filter, so this row, which stays in the table, does
    // not change the lists expected above when the test is repeated.
    EXPECT_EQ(seeded.status, 201) << seeded.body.constData();
    // a member may write into her own store; the embedded child rows follow their parent
    EXPECT_EQ(Api::user(w.aliceToken).patch("/t_products?id=eq." + r.product1.toUtf8(), R"({"qty":1})").status, 204);
    const auto items = Api::user(w.aliceToken).get("/t_orders?select=t_order_items(id)&id=eq." + r.order1.toUtf8());
    // Exactly the one seeded item: an insert by an outsider that had slipped through would make it
    // two, a delete none.
    EXPECT_EQ(items.json()[0]["t_order_items"].size(), 1u);
}

TEST(Security, AnonHasNoStoreDataAndSecretsStayUnreadable) {
    const World &w = World::get();
    rows();
    // An empty `code` means the case expects success, and only its status is compared.
    struct Case {
        Api api;
        QByteArray method, path, body;
        int status;
        std::string code;
    };
    const Api alice = Api::user(w.aliceToken);
    // The same database error, 42501, becomes 401 for a caller without a login and 403 for a
    // logged-in one. Alice's cases also filter and sort by a secret column: reading none of its
    // values, she could still work them out from which rows match or how they are ordered. Her
    // last case shows that her token itself is good.
    const std::vector<Case> cases = {
        {Api::anon(), "GET", "/t_products", {}, 401, "42501"},
        {Api::anon(), "POST", "/t_products", R"({"store_id":")" + w.s1.toUtf8() + R"(","name":"x"})", 401, "42501"},
        {Api::anon(), "GET", "/user_accounts?select=id", {}, 401, "42501"},
        {Api::anon(), "GET", "/stores", {}, 401, "42501"},
        {alice, "GET", "/user_accounts?select=password_hash", {}, 403, "42501"},
        {alice, "GET", "/user_accounts?select=quick_pin", {}, 403, "42501"},
        {alice, "GET", "/user_accounts", {}, 403, "42501"},
        {alice, "GET", "/user_accounts?password_hash=eq.hash-a", {}, 403, "42501"},
        {alice, "GET", "/user_accounts?select=id&order=password_hash", {}, 403, "42501"},
        {alice, "GET", "/t_products", {}, 200, ""},
    };
    for (const auto &c : cases) {
        const auto res = c.api.send(c.method, c.path, c.body, {});
        EXPECT_EQ(res.status, c.status) << c.path.constData() << " " << res.body.constData();
        if (!c.code.empty()) {
            EXPECT_EQ(res.json()["code"], c.code) << c.path.constData();
        }
    }
    // visible account columns, only for people who share a store
    const auto accounts = alice.get("/user_accounts?select=display_name&order=display_name");
    // Alice finds herself and Carol, who is in s1 too; Bob shares no store with her and is
    // missing.
    EXPECT_EQ(world::names(accounts.json(), "display_name"), (QStringList{"Alice", "Carol"}));
    // the private schema is not exposed
    const auto priv = alice.get("/jwt_settings", {{"Accept-Profile", "private"}});
    EXPECT_EQ(priv.status, 406);
    EXPECT_EQ(priv.json()["code"], "PGRST106");
    // Without the profile header the name is looked up among the exposed tables, where it does not
    // exist, hence 404 and not a permission error.
    EXPECT_EQ(alice.get("/jwt_settings").status, 404);
    EXPECT_EQ(alice.get("/change_outbox").status, 404);
}

TEST(Security, EveryChangeOfASecuredTableReachesTheOutbox) {
    const World &w = World::get();
    auto &be = testsupport::TestBackend::instance();
    // Marks where the outbox ends now, so that only later changes are read back. An empty outbox
    // has no max(id); coalesce turns that into 0, and every id counts as later.
    const QString before = be.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM private.change_outbox"));
    const Api alice = Api::user(w.aliceToken);
    const auto created = alice.post("/t_products?select=id", R"({"store_id":")" + w.s1.toUtf8() + R"(","name":"outbox"})",
                                    {{"Prefer", "return=representation"}});
    const QByteArray id = QByteArray::fromStdString(created.json()[0]["id"].get<std::string>());
    // The answers to this and the delete are not looked at: if either failed, fewer than three
    // changes would be found below.
    alice.patch("/t_products?id=eq." + id, R"({"qty":3})");
    alice.del("/t_products?id=eq." + id);

    const Json changes = be.query(QStringLiteral("SELECT table_name, change_type, record, old_record, commit_timestamp"
                                                 " FROM private.change_outbox WHERE id > $1 AND table_name = 't_products'"
                                                 " ORDER BY id"),
                                  {before});
    // Stops the test here if a change is missing, since the lines below index all three.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0]["change_type"], "INSERT");
    EXPECT_EQ(changes[0]["record"]["name"], "outbox");
    EXPECT_TRUE(changes[0]["old_record"].is_null());
    EXPECT_EQ(changes[1]["change_type"], "UPDATE");
    EXPECT_EQ(changes[1]["record"]["qty"], 3);
    // The insert gave no quantity, so the row started at 0; the change must carry the row as it
    // was (0) beside the row as it became (3).
    EXPECT_EQ(changes[1]["old_record"]["qty"], 0);
    EXPECT_EQ(changes[2]["change_type"], "DELETE");
    EXPECT_TRUE(changes[2]["record"].is_null());
    EXPECT_EQ(changes[2]["old_record"]["id"], id.toStdString());
    // the outbox is nobody's but the server's
    EXPECT_EQ(be.scalar(QStringLiteral("SELECT has_table_privilege('authenticated', 'private.change_outbox', 'SELECT')")), "f");
}
