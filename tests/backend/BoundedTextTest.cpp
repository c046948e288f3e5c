// Bounded text: every indexed text column has a length check, so a long value is answered 400 naming its column
// (never 500 from an index entry too large for PostgreSQL).
#include <gtest/gtest.h>

#include <QUuid>
#include "World.h"

using namespace world;

TEST(BoundedText, EveryIndexedTextColumnOfTheMigrationsHasALengthCheck) {
    World::get();
    // The tests' own tables ("t_…") are scratch, not migrations.
    const Json unbounded = testsupport::TestBackend::instance().query(QStringLiteral(
        "SELECT table_name::text AS t, column_name::text AS c FROM private.unbounded_text_columns()"
        " WHERE table_name::text NOT LIKE 't\\_%' AND table_name::text NOT LIKE 'public.t\\_%'"));
    EXPECT_EQ(unbounded, Json::array()) << unbounded.dump();
}

TEST(BoundedText, LongTextIsRefusedWith400NamingTheColumn) {
    const World &w = World::get();
    const Api alice = Api::user(w.aliceToken);
    const std::string s1 = w.s1.toStdString();
    const std::string longText(5000, 'x');
    struct Case {
        Api api;
        QByteArray path;
        Json body;
        std::string column; // "<table>.<column>"
    };
    const std::vector<Case> cases = {
        {alice, "/products", {{"store_id", s1}, {"name", longText}}, "products.name"},
        {alice, "/customers", {{"store_id", s1}, {"name", "Khách"}, {"phone", longText}}, "customers.phone"},
        {alice, "/store_roles", {{"store_id", s1}, {"name", longText}}, "store_roles.name"},
        {alice, "/app_settings", {{"store_id", s1}, {"key", longText}, {"value", "1"}}, "app_settings.key"},
        {Api::anon(), "/rpc/register_account",
         {{"p_phone", std::string(5000, '9')}, {"p_password_hash", std::string(64, 'a')}, {"p_display_name", "Dài"}},
         "user_accounts.phone"},
        {Api::service(), "/stores", {{"name", "Quán"}, {"store_code", longText}}, "stores.store_code"},
        {Api::service(), "/app_versions", {{"platform", longText}, {"build_number", 1}}, "app_versions.platform"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const auto r = c.api.post(c.path, QByteArray::fromStdString(c.body.dump()));
        EXPECT_EQ(r.status, 400) << r.body.left(300).constData();
        const Json body = r.json();
        EXPECT_EQ(body["code"], "23514");
        const std::string table = c.column.substr(0, c.column.find('.'));
        const std::string constraint = table + "_" + c.column.substr(c.column.find('.') + 1) + "_length";
        EXPECT_NE(body["message"].get<std::string>().find(constraint), std::string::npos) << body.dump();
        EXPECT_EQ(body["details"], "The value of " + c.column + " is longer than the column allows.");
        // nothing of the refused row comes back (a row written by a definer function holds a password hash)
        EXPECT_EQ(r.body.indexOf(QByteArray(100, 'x')), -1);
    }
    EXPECT_EQ(countRows("user_accounts", "length(phone) > 64"), 0);

    // a value within the bound is fine
    const auto ok = alice.post("/products", QByteArray::fromStdString(
                                                Json{{"store_id", s1}, {"name", std::string(500, 'y')}}.dump()));
    EXPECT_EQ(ok.status, 201) << ok.body.left(300).constData();
}

TEST(BoundedText, LongCredentialSubjectsAreCountedWithoutFailing) {
    World::get();
    // the login limit's subject holds the phone as sent
    const auto r = Api::anon().post("/rpc/login_check", QByteArray::fromStdString(
                                                            Json{{"p_phone", std::string(5000, '9')},
                                                                 {"p_password_hash", std::string(64, 'a')}}.dump()));
    EXPECT_EQ(r.status, 200) << r.body.left(300).constData();
    EXPECT_EQ(r.json()["result"], "not_registered");
}
