// Plans render to SQL in which client values are only ever parameters and names only ever checked, quoted
// identifiers; unknown names never reach SQL.
#include <gtest/gtest.h>

#include "http/ApiError.h"
#include "rest/ApiRequest.h"
#include "rest/Planner.h"
#include "rest/SqlBuilder.h"

using namespace backend;
using namespace backend::rest;

namespace {

// A schema built by hand, so planning needs no database. Its one foreign key, things.owner_id to
// owners.id, is what makes the embed of owners possible, and `text` is the only type a cast can
// name.
schema::SchemaCache makeCache() {
    schema::SchemaCache c;
    // `cat` takes PostgreSQL's type category letters: S for strings, N for numbers, U for
    // user-defined types, which is where uuid and jsonb fall.
    auto col = [](std::string n, std::string t, char cat) {
        schema::Column k;
        k.name = std::move(n);
        k.type = t;
        k.typname = t;
        k.category = cat;
        return k;
    };
    schema::Table things;
    things.name = "things";
    things.columns = {col("id", "uuid", 'U'), col("name", "text", 'S'), col("qty", "int4", 'N'),
                      col("data", "jsonb", 'U'), col("owner_id", "uuid", 'U')};
    things.primaryKey = {"id"};
    schema::Table owners;
    owners.name = "owners";
    owners.columns = {col("id", "uuid", 'U'), col("name", "text", 'S')};
    owners.primaryKey = {"id"};
    c.tables.emplace("things", things);
    c.tables.emplace("owners", owners);
    auto fk = std::make_unique<schema::ForeignKey>();
    fk->name = "things_owner_id_fkey";
    fk->table = "things";
    fk->columns = {"owner_id"};
    fk->refTable = "owners";
    fk->refColumns = {"id"};
    c.foreignKeys.push_back(std::move(fk));
    c.types["text"] = "\"pg_catalog\".\"text\"";
    return c;
}

// The query is given still percent-encoded, as it would arrive. Despite the name it builds other
// methods too, for the tests of writes.
http::HttpRequest get(const QByteArray &query, QByteArray method = "GET", QByteArray body = {}) {
    http::HttpRequest r;
    r.method = method;
    r.subPath = "/things";
    r.rawQuery = query;
    r.body = body;
    return r;
}

} // namespace

TEST(SqlBuilder, ClientValuesAreParametersNeverSqlText) {
    const auto cache = makeCache();
    // Each value tries another way out: closing a literal, closing an identifier, dollar quoting,
    // LIKE wildcards, the commas and parentheses of the filter syntax, a backslash before a quote,
    // and a lone star.
    const std::vector<std::string> nasty = {"x'; DROP TABLE things; --", "\") OR 1=1 --", "$$ x $$", "a%b_c",
                                            "ệ, (ok)", "\\\"", "*"};
    // Inside in.(...) and or=(...) commas and parentheses separate values, so the value goes in
    // double quotes with its own quotes and backslashes escaped: ") becomes "\")" before
    // percent-encoding.
    auto quoted = [](const std::string &v) {
        std::string q = "\"";
        for (char c : v) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return QByteArray::fromStdString(q + "\"").toPercentEncoding();
    };
    for (const auto &v : nasty) {
        const QByteArray enc = QByteArray::fromStdString(v).toPercentEncoding();
        // Puts the value in four places that are rendered separately: a plain comparison, a list,
        // a pattern within a logic group, and a filter on the embedded table.
        const QByteArray query = "select=id,name,o:owners(name)&name=eq." + enc + "&qty=in.(1," + quoted(v) +
                                 ")&or=(name.like." + quoted(v) + ",data->>k.is.null)&o.name=neq." + enc;
        const ApiRequest req = parseApiRequest(get(query));
        const Statement st = SqlBuilder().read(std::get<ReadPlan>(Planner(cache).plan(req)));
        EXPECT_FALSE(st.sql.contains("DROP")) << st.sql.constData();
        EXPECT_FALSE(st.sql.contains("1=1")) << st.sql.constData();
        // For the value * this means that the SQL may hold no star at all, not even in a select
        // list.
        EXPECT_FALSE(st.sql.contains(QByteArray::fromStdString(v))) << v;
        bool bound = false;
        // A parameter may be null, hence the test of `p` first. `contains` is enough, since a list
        // or pattern may wrap the value in more text.
        for (const auto &p : st.params)
            if (p && p->contains(QByteArray::fromStdString(v))) bound = true;
        EXPECT_TRUE(bound) << v;
    }
}

TEST(SqlBuilder, UnknownNamesAndTypesAreRefusedBeforeSql) {
    const auto cache = makeCache();
    struct Case {
        QByteArray query;
        std::string code;
    };
    // In the first case the quotes make name;drop a single name, which is then no known column; in
    // the cast there are no quotes, so the semicolon is already a syntax error. regclass is a real
    // PostgreSQL type but not in this cache, so it is refused like an invented one.
    const std::vector<Case> cases = {
        {"select=id,%22name%3Bdrop%22", "42703"},
        {"select=nope", "42703"},
        {"nope=eq.1", "42703"},
        {"order=nope.desc", "42703"},
        {"select=name::text;drop", "PGRST100"},
        {"select=name::regclass", "42704"},
        {"select=id,missing(*)", "PGRST200"},
        {"select=id&missing.name=eq.x", "PGRST108"},
        {"select=count()", "PGRST123"},
    };
    for (const auto &c : cases) {
        try {
            // No SqlBuilder is involved: the parser or the planner must throw before there is any
            // statement to render.
            Planner(cache).plan(parseApiRequest(get(c.query)));
            ADD_FAILURE() << c.query.constData();
        } catch (const http::ApiError &e) {
            EXPECT_EQ(e.code(), c.code) << c.query.constData();
        }
    }
    try {
        http::HttpRequest r = get("");
        r.subPath = "/nothing";
        Planner(cache).plan(parseApiRequest(r));
        FAIL();
    } catch (const http::ApiError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.code(), "PGRST205");
    }
}

TEST(SqlBuilder, WritesBindTheBodyAndRefuseUnknownColumns) {
    const auto cache = makeCache();
    const QByteArray body = R"([{"name":"'); DELETE FROM things; --","qty":1}])";
    auto req = parseApiRequest(get("", "POST", body));
    const Statement st = SqlBuilder().mutate(std::get<MutatePlan>(Planner(cache).plan(req)));
    EXPECT_FALSE(st.sql.contains("DELETE")) << st.sql.constData();
    ASSERT_FALSE(st.params.isEmpty());
    // The body is bound whole, as the JSON text the client sent, so its values have no other way
    // into the statement.
    EXPECT_EQ(*st.params[0], body);

    // The first body has a key that is no column and carries a quote; the second has rows with
    // different keys, which cannot share one column list.
    for (const QByteArray &bad : {QByteArray(R"({"name":"a","bogus\"":1})"), QByteArray(R"([{"name":"a"},{"qty":2}])")}) {
        try {
            Planner(cache).plan(parseApiRequest(get("", "POST", bad)));
            ADD_FAILURE() << bad.constData();
        } catch (const http::ApiError &e) {
            EXPECT_TRUE(e.code() == "PGRST204" || e.code() == "PGRST102") << e.code();
        }
    }
}
