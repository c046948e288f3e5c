// Store codes cannot be harvested: no direct insert into stores (whose conflict would confirm a code), and code
// guesses, new accounts and new stores are limited per client address as well as per account.
#include <gtest/gtest.h>

#include <QHostAddress>
#include "World.h"
#include "http/ClientAddress.h"

using namespace world;

namespace {

// Right after the counted try that reached the limit: the whole ten minutes are left.
const std::string kTooMany = "Thử sai quá nhiều lần. Vui lòng thử lại sau 10 phút.";

void clearAttempts() { testsupport::TestBackend::instance().exec(QStringLiteral("DELETE FROM private.auth_attempts")); }

// A signed-in account of its own (written by the superuser, so no registration is counted).
QByteArray newAccountToken(const QString &phone) {
    auto &be = testsupport::TestBackend::instance();
    const QString id = testsupport::newUuid();
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, 'Thử') RETURNING id"),
             {id, phone});
    return be.mintUserToken(id);
}

HttpResult join(const QByteArray &token, const std::string &code) {
    return Api::user(token).post("/rpc/join_store_by_code", QByteArray::fromStdString(Json{{"p_code", code}}.dump()));
}

std::string result(const HttpResult &r) { return r.status == 200 ? r.json().value("result", "") : std::to_string(r.status); }

void expectTooMany(const HttpResult &r) {
    EXPECT_EQ(r.status, 429) << r.body.constData();
    EXPECT_EQ(r.json()["code"], "PT429");
    EXPECT_EQ(r.json()["message"], kTooMany);
}

struct Cleared : ::testing::Test {
    void SetUp() override { clearAttempts(); }
    void TearDown() override { clearAttempts(); }
};
using AttemptLimit = Cleared;

} // namespace

TEST_F(AttemptLimit, TheStoreCodeProbeIsRefused) {
    const World &w = World::get();
    const Api alice = Api::user(w.aliceToken);
    auto &be = testsupport::TestBackend::instance();
    const QByteArray taken = be.scalar(QStringLiteral("SELECT store_code FROM stores WHERE id = $1"), {w.s2}).toUtf8();
    const int stores = countRows("stores");
    const QByteArray row = R"({"name":"Dò mã","store_code":")" + taken + R"(","owner_user_id":")" + w.alice.toUtf8() + "\"}";
    struct Case {
        const char *what;
        HttpResult answer;
    };
    const std::vector<Case> cases = {
        {"insert ignoring duplicates", alice.post("/stores?on_conflict=store_code", row,
                                                  {{"Prefer", "resolution=ignore-duplicates,return=representation"}})},
        {"plain insert", alice.post("/stores", row)},
        {"merging upsert", alice.post("/stores?on_conflict=store_code", row, {{"Prefer", "resolution=merge-duplicates"}})},
        {"changing the own store's code", alice.patch("/stores?id=eq." + w.s1.toUtf8(), R"({"store_code":")" + taken + "\"}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer.status, 403) << c.answer.body.constData();
        EXPECT_EQ(c.answer.json()["code"], "42501");
    }
    EXPECT_EQ(countRows("stores"), stores);
    // the owner still renames the store, and stores are still made by create_store
    EXPECT_EQ(alice.patch("/stores?id=eq." + w.s1.toUtf8(), R"({"name":"Quán Một"})").status, 204);
    const auto made = alice.post("/rpc/create_store", R"({"p_name":"Quán Mới","p_store_code":")" + taken + "\"}");
    ASSERT_EQ(made.status, 200) << made.body.constData();
    EXPECT_NE(made.json()["store_code"], taken.toStdString());
}

TEST_F(AttemptLimit, JoinGuessesAreCountedPerAddressAcrossAccounts) {
    const World &w = World::get();
    auto &be = testsupport::TestBackend::instance();
    const std::string code = be.scalar(QStringLiteral("SELECT store_code FROM stores WHERE id = $1"), {w.s2}).toStdString();
    const QByteArray a = newAccountToken(QStringLiteral("0911000001"));
    const QByteArray b = newAccountToken(QStringLiteral("0911000002"));

    // four wrong codes and a right one: the account starts again, the address does not
    for (int i = 0; i < 4; ++i) EXPECT_EQ(result(join(a, "VL-ZZZ" + std::to_string(i))), "not_found");
    EXPECT_EQ(result(join(a, code)), "joined");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(result(join(a, "VL-YYY" + std::to_string(i))), "not_found");
    // a second account from the same address brings the address to ten
    EXPECT_EQ(result(join(b, "VL-XXX1")), "not_found");
    EXPECT_EQ(result(join(b, "VL-XXX2")), "not_found");
    // neither account has five wrong answers, yet the next try from the address is refused, even a right one
    expectTooMany(join(b, code));
    expectTooMany(join(a, "VL-WWW1"));
    EXPECT_EQ(countRows("store_members", "store_id = '" + w.s2 + "' AND user_id <> '" + w.bob + "' AND user_id <> '" +
                                             w.carol + "' AND role = 'waiter'"),
              1) << "only a's join went through";

    // ten minutes after the last wrong code the address may try again
    be.exec(QStringLiteral("UPDATE private.auth_attempts SET last_failure = now() - interval '11 minutes'"));
    EXPECT_EQ(result(join(b, code)), "joined");
}

TEST_F(AttemptLimit, AccountsAndStoresMadeAreCountedPerAddress) {
    World::get();
    auto registerAccount = [](int i) {
        const Json args = {{"p_phone", "0922" + std::to_string(100000 + i)},
                           {"p_password_hash", std::string(64, 'b')},
                           {"p_display_name", "Người " + std::to_string(i)}};
        return Api::anon().post("/rpc/register_account", QByteArray::fromStdString(args.dump()));
    };
    QByteArray token;
    for (int i = 0; i < 10; ++i) {
        const auto r = registerAccount(i);
        ASSERT_EQ(r.status, 200) << i << r.body.constData();
        token = QByteArray::fromStdString(r.json()["access_token"].get<std::string>());
    }
    expectTooMany(registerAccount(10));
    EXPECT_EQ(countRows("user_accounts", "phone = '0922100010'"), 0);

    // a refused registration (a taken phone) is not counted, so it cannot fill the limit for others
    clearAttempts();
    EXPECT_EQ(registerAccount(0).status, 409);
    EXPECT_EQ(registerAccount(10).status, 200);

    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Api::user(token).post("/rpc/create_store", R"({"p_name":"Quán )" + QByteArray::number(i) + "\"}").status, 200) << i;
    expectTooMany(Api::user(token).post("/rpc/create_store", R"({"p_name":"Quán 10"})"));
}

TEST(ClientAddress, OnlyTrustedProxiesNameAnotherAddress) {
    using backend::http::clientAddress;
    const QList<QHostAddress> proxies = {QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2"))};
    const QHostAddress client(QStringLiteral("192.0.2.7"));
    const QHostAddress proxy(QStringLiteral("10.0.0.1"));
    struct Case {
        QHostAddress peer;
        QByteArray forwardedFor;
        QString expected;
    };
    const std::vector<Case> cases = {
        {client, "203.0.113.9", "192.0.2.7"},                              // not a proxy: its own header is ignored
        {proxy, "203.0.113.9", "203.0.113.9"},                             // the address the proxy saw
        {proxy, "1.1.1.1, 203.0.113.9", "203.0.113.9"},                    // what the client wrote itself is not believed
        {proxy, "203.0.113.9, 10.0.0.2", "203.0.113.9"},                   // behind two proxies
        {proxy, "", "10.0.0.1"},                                           // nothing forwarded
        {proxy, "not-an-address", "10.0.0.1"},
        {QHostAddress(QStringLiteral("::ffff:192.0.2.7")), "", "192.0.2.7"}, // IPv4 through an IPv6 socket
    };
    for (const Case &c : cases)
        EXPECT_EQ(clientAddress(c.peer, c.forwardedFor, proxies), c.expected) << c.forwardedFor.constData();
}

TEST(ClientAddress, SqlSeesTheSocketPeerWhateverTheClientClaims) {
    const World &w = World::get();
    const auto r = Api::user(w.aliceToken).get("/rpc/t_whoami", {{"X-Real-IP", "203.0.113.9"}, {"X-Forwarded-For", "198.51.100.1"}});
    ASSERT_EQ(r.status, 200) << r.body.constData();
    EXPECT_EQ(r.json()["headers"]["x-real-ip"], "127.0.0.1");
}
