// How requests are written: percent-encoding, filter quoting, verbs, Prefer/Accept and default headers.
#include "Printers.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/QueryEncoding.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace platform::backend;
using Params = QList<QPair<QString, QString>>;

namespace {

// The query as the server reads it: "+" is a space, then every key and value is percent-decoded.
Params serverView(const QUrl &url) {
    // Takes the query with its escapes intact. Fully encoded text is plain ASCII, so the
    // conversion to Latin-1 loses nothing.
    QByteArray raw = url.query(QUrl::FullyEncoded).toLatin1();
    // Has to come before the decoding: an escaped plus, %2B, is still untouched here and later
    // becomes "+", while a bare one turns into a space. A phone filter sent as "+84" without
    // escaping would thus read " 84" and fail its case.
    raw.replace('+', "%20");
    Params out;
    // Splitting also precedes decoding, so that an escaped "&" or "=" inside a value cannot cut it
    // in two.
    for (const auto &part : raw.split('&')) {
        // Splitting an empty query gives one empty part. Skipping it makes a request without
        // parameters come out as an empty list.
        if (part.isEmpty()) continue;
        // The first "=" ends the key; a later one belongs to the value.
        const int eq = part.indexOf('=');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(part.left(eq))),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(part.mid(eq + 1)))});
    }
    return out;
}

// Requests in this file are built and inspected but never sent, so nothing needs to listen at this
// address.
BackendClient makeClient() {
    return BackendClient(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon-key"));
}

// Letters, digits and "-._~" pass unchanged; the rest is escaped byte by byte in UTF-8, so "đ"
// becomes the two escapes %C4%91. A space is written as %20, never as "+", which the server would
// read as a space even where a plus was meant.
TEST(Encoding, PercentEncodesEverythingOutsideTheUnreservedSet) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"+07:00", "%2B07%3A00"},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"(x,y)", "%28x%2Cy%29"},
        {"\"q\"", "%22q%22"},
        {"a&b=c#d?", "a%26b%3Dc%23d%3F"},
        {"Cà phê đá", "C%C3%A0%20ph%C3%AA%20%C4%91%C3%A1"},
        {"*x*", "%2Ax%2A"},
    };
    for (const auto &c : cases) EXPECT_EQ(encoding::percentEncode(QString::fromUtf8(c.in)), QByteArray(c.out)) << c.in;
}

// Numbers and booleans go bare and text goes in double quotes, so the comma in "a,b" does not
// split it and the bracket in "c)" does not end the list. Inside the quotes a backslash goes
// before a quote or another backslash. An empty list becomes "()". Percent-encoding is a separate,
// later step.
TEST(Encoding, InListsQuoteTextAndEscapeQuotesAndBackslashes) {
    const struct {
        Json values;
        const char *out;
    } cases[] = {
        {Json{1, 2, 3}, "(1,2,3)"},
        {Json{"a", "b"}, R"~(("a","b"))~"},
        {Json{"a,b", "c)", "(d"}, R"~(("a,b","c)","(d"))~"},
        {Json{"say \"hi\""}, R"~(("say \"hi\""))~"},
        {Json{"back\\slash"}, R"~(("back\\slash"))~"},
        {Json{"2025-11-03T00:00:00+07:00"}, R"~(("2025-11-03T00:00:00+07:00"))~"},
        {Json{1, "x", true}, R"~((1,"x",true))~"},
        {Json::array(), "()"},
    };
    for (const auto &c : cases) EXPECT_EQ(encoding::inList(c.values), QString::fromUtf8(c.out)) << c.values.dump();
}

// Spaces and line breaks go, so a select may be laid out over several lines in the source. Inside
// double quotes they are part of a column name and stay.
TEST(Encoding, SelectDropsWhitespaceOutsideQuotes) {
    EXPECT_EQ(encoding::cleanSelect(QStringLiteral(" id, name ,\n items:order_items ( * ) ")),
              QStringLiteral("id,name,items:order_items(*)"));
    EXPECT_EQ(encoding::cleanSelect(QStringLiteral("\"my col\", b")), QStringLiteral("\"my col\",b"));
}

TEST(RequestBuilding, FiltersArriveAtTheServerAsWritten) {
    auto sb = makeClient();
    // Pairs of calls and the parameters the server should read, in order. Without a select call,
    // select=* comes first. Repeated order calls join into one parameter, whereas a repeated limit
    // replaces the earlier one. A range counts both ends, so 10 to 19 gives offset 10 and limit 19
    // - 10 + 1 = 10. A referenced table becomes a prefix, as in items.limit, and 12.0 keeps its
    // decimal.
    const struct {
        std::function<void(QueryBuilder &)> build;
        Params expected;
    } cases[] = {
        {[](QueryBuilder &q) { q.select(QStringLiteral("id, total, items:order_items(*)")).eq("store_id", "s1"); },
         {{"select", "id,total,items:order_items(*)"}, {"store_id", "eq.s1"}}},
        {[](QueryBuilder &q) { q.gte("created_at", "2025-11-03T00:00:00+07:00").lt("total", 10.5); },
         {{"select", "*"}, {"created_at", "gte.2025-11-03T00:00:00+07:00"}, {"total", "lt.10.5"}}},
        {[](QueryBuilder &q) { q.eq("phone", "+84 90 123").neq("name", "a,b (c) \"d\" 100%"); },
         {{"select", "*"}, {"phone", "eq.+84 90 123"}, {"name", "neq.a,b (c) \"d\" 100%"}}},
        {[](QueryBuilder &q) {
             // Text with a comma, a bracket or a plus has to survive both the quoting of the list
             // and the encoding of the URL.
             q.in("status", Json{"a,b", "c)", "2025-01-01T00:00:00+07:00"});
         },
         {{"select", "*"}, {"status", R"~(in.("a,b","c)","2025-01-01T00:00:00+07:00"))~"}}},
        {[](QueryBuilder &q) {
             // Integers stay unquoted in the list, and is takes null or a boolean, written as a
             // bare word.
             q.in("id", Json{1, 2}).is("deleted_at", nullptr).is("is_active", true);
         },
         {{"select", "*"}, {"id", "in.(1,2)"}, {"deleted_at", "is.null"}, {"is_active", "is.true"}}},
        {[](QueryBuilder &q) {
             // not_ formats the value by the operator it is given, then puts "not." in front: a
             // list gets its brackets and quotes, while null becomes the word null.
             q.not_("category", "eq", "Nguyên liệu").not_("id", "in", Json{"x", "y"}).not_("note", "is", nullptr);
         },
         {{"select", "*"},
          {"category", "not.eq.Nguyên liệu"},
          {"id", R"~(not.in.("x","y"))~"},
          {"note", "not.is.null"}}},
        {[](QueryBuilder &q) { q.ilike("name", "*cà phê*").like("code", "VL-*"); },
         {{"select", "*"}, {"name", "ilike.*cà phê*"}, {"code", "like.VL-*"}}},
        {[](QueryBuilder &q) { q.or_("status.eq.open,total.gt.0").or_("qty.lt.1", "items"); },
         {{"select", "*"}, {"or", "(status.eq.open,total.gt.0)"}, {"items.or", "(qty.lt.1)"}}},
        {[](QueryBuilder &q) { q.order("name"); }, {{"select", "*"}, {"order", "name.desc.nullslast"}}},
        {[](QueryBuilder &q) { q.order("sort_order").order("created_at", {.ascending = true, .nullsFirst = true}); },
         {{"select", "*"}, {"order", "sort_order.desc.nullslast,created_at.asc.nullsfirst"}}},
        {[](QueryBuilder &q) { q.order("qty", {.referencedTable = "items"}).limit(5, "items"); },
         {{"select", "*"}, {"items.order", "qty.desc.nullslast"}, {"items.limit", "5"}}},
        {[](QueryBuilder &q) { q.limit(3).limit(1); }, {{"select", "*"}, {"limit", "1"}}},
        {[](QueryBuilder &q) { q.range(10, 19); }, {{"select", "*"}, {"offset", "10"}, {"limit", "10"}}},
        {[](QueryBuilder &q) { q.eq("flag", false).eq("n", 12).eq("x", 12.0); },
         {{"select", "*"}, {"flag", "eq.false"}, {"n", "eq.12"}, {"x", "eq.12.0"}}},
    };
    int i = 0;
    for (const auto &c : cases) {
        // A new builder for each case, since the calls change it in place and parameters would
        // otherwise carry over.
        QueryBuilder q = sb.from(QStringLiteral("orders"));
        c.build(q);
        const HttpRequest req = q.buildRequest();
        EXPECT_EQ(req.method, "GET") << "case " << i;
        EXPECT_EQ(req.url.path(), QStringLiteral("/rest/v1/orders"));
        // Compares decoded parameters, order included, so the check does not depend on how the URL
        // was escaped. The encoded form is printed on failure.
        EXPECT_EQ(serverView(req.url), c.expected) << "case " << i << ": " << req.url.toEncoded().toStdString();
        ++i;
    }
}

// Walks through the verbs and the headers that go with them. A write returns rows only if select
// is called after it, which adds both return=representation and a select parameter.
TEST(RequestBuilding, VerbsPreferAndAccept) {
    auto sb = makeClient();
    const Json row = {{"id", "u1"}, {"name", "Trà"}};

    auto insert = sb.from("products").insert(row).buildRequest();
    EXPECT_EQ(insert.method, "POST");
    EXPECT_TRUE(serverView(insert.url).isEmpty());
    // header() gives an empty value for a header that is not there, so this checks that no Prefer
    // is sent.
    EXPECT_EQ(insert.header("Prefer"), "");
    EXPECT_EQ(insert.header("Content-Type"), "application/json");
    EXPECT_EQ(velico::parseJson(insert.body), row);

    auto returning = sb.from("products").insert(Json::array({row, row})).select().buildRequest();
    EXPECT_EQ(returning.header("Prefer"), "return=representation");
    // Both rows have the same keys, so no columns parameter is added, unlike the mixed rows that
    // follow.
    EXPECT_EQ(serverView(returning.url), (Params{{"select", "*"}}));

    // Rows with different keys name every column; a key left out takes the column's default.
    auto mixed = sb.from("products").insert(Json::array({{{"a", 1}}, {{"a", 2}, {"b", 3}}})).buildRequest();
    // The first row has just "a", yet both columns are named, each in quotes: the list is the
    // union of the keys of all rows.
    EXPECT_EQ(serverView(mixed.url), (Params{{"columns", "\"a\",\"b\""}}));
    EXPECT_EQ(mixed.header("Prefer"), "missing=default");

    // An upsert is a POST like an insert; the resolution in Prefer makes the difference. Merging
    // is the default, and the conflict columns go into the query as they were given.
    auto upsert = sb.from("app_settings").upsert(row, {.onConflict = "store_id,key"}).select("id").buildRequest();
    EXPECT_EQ(upsert.method, "POST");
    EXPECT_EQ(upsert.header("Prefer"), "return=representation,resolution=merge-duplicates");
    EXPECT_EQ(serverView(upsert.url), (Params{{"select", "id"}, {"on_conflict", "store_id,key"}}));

    auto ignore = sb.from("t").upsert(row, {.ignoreDuplicates = true}).buildRequest();
    EXPECT_EQ(ignore.header("Prefer"), "resolution=ignore-duplicates");

    auto update = sb.from("products").update(Json{{"name", "x"}}).eq("id", "u1").buildRequest();
    EXPECT_EQ(update.method, "PATCH");
    // The filter is the whole query: unlike a read, a write without select gets no select=*.
    EXPECT_EQ(serverView(update.url), (Params{{"id", "eq.u1"}}));

    auto del = sb.from("products").delete_().eq("id", "u1").buildRequest();
    EXPECT_EQ(del.method, "DELETE");
    EXPECT_TRUE(del.body.isEmpty());

    auto rpc = sb.rpc("add_session_items", Json{{"p_store_id", "s"}}).buildRequest();
    EXPECT_EQ(rpc.method, "POST");
    EXPECT_EQ(rpc.url.path(), QStringLiteral("/rest/v1/rpc/add_session_items"));
    EXPECT_EQ(rpc.body, QByteArray(R"~({"p_store_id":"s"})~"));
    // A function without arguments still gets a JSON object as its body, not an empty one.
    EXPECT_EQ(sb.rpc("no_args").buildRequest().body, QByteArray("{}"));

    // Asks the server itself to insist on exactly one row and to send it as an object instead of a
    // list.
    auto single = sb.from("stores").select().eq("id", "1").single().buildRequest();
    EXPECT_EQ(single.header("Accept"), "application/vnd.pgrst.object+json");
    // maybeSingle reads a plain list and checks the count itself; on writes it asks for one object.
    EXPECT_EQ(sb.from("stores").maybeSingle().buildRequest().header("Accept"), "application/json");
    EXPECT_EQ(sb.from("stores").update(row).select().maybeSingle().buildRequest().header("Accept"),
              "application/vnd.pgrst.object+json");

    // count() without an argument asks for an exact count, and head() turns the read into a HEAD
    // request, so the answer has headers but no rows.
    auto counted = sb.from("orders").select("id").count().head().buildRequest();
    EXPECT_EQ(counted.method, "HEAD");
    EXPECT_EQ(counted.header("Prefer"), "count=exact");
}

// Defaults belong to the client and are read when a request is built. Changing one affects the
// requests built afterwards, while a header set on a builder stays with that builder.
TEST(RequestBuilding, DefaultHeadersChangeInOneCallAndRequestHeadersStayLocal) {
    auto sb = makeClient();
    auto req = sb.from("t").buildRequest();
    // Until a user token is set, the key given to the client fills both headers.
    EXPECT_EQ(req.header("apikey"), "anon-key");
    EXPECT_EQ(req.header("Authorization"), "Bearer anon-key");
    EXPECT_FALSE(hasHeader(req.headers, "x-store-id"));

    sb.setHeader("x-store-id", "store-1");
    sb.setAccessToken(QStringLiteral("user-token"));
    req = sb.from("t").buildRequest();
    EXPECT_EQ(req.header("x-store-id"), "store-1");
    // The token replaces the key in Authorization alone; apikey goes on carrying the client's key.
    EXPECT_EQ(req.header("Authorization"), "Bearer user-token");
    EXPECT_EQ(req.header("apikey"), "anon-key");

    // A request's own header wins for that request only.
    auto own = sb.from("t").header("x-store-id", "other").header("x-extra", "1").buildRequest();
    EXPECT_EQ(own.header("x-store-id"), "other");
    EXPECT_EQ(own.header("x-extra"), "1");
    req = sb.from("t").buildRequest();
    EXPECT_EQ(req.header("x-store-id"), "store-1");
    EXPECT_FALSE(hasHeader(req.headers, "x-extra"));

    sb.setHeader("X-Store-Id", "store-2"); // same header, other spelling
    // Header names are matched without regard to case, so the second spelling replaces the value
    // instead of adding another header beside it.
    EXPECT_EQ(sb.from("t").buildRequest().header("x-store-id"), "store-2");
    sb.removeHeader("x-store-id");
    // An empty token means going back to the client's key, not sending "Bearer" with nothing
    // behind it.
    sb.setAccessToken({});
    req = sb.from("t").buildRequest();
    EXPECT_FALSE(hasHeader(req.headers, "x-store-id"));
    EXPECT_EQ(req.header("Authorization"), "Bearer anon-key");
    // Storage requests carry the same defaults.
    sb.setHeader("x-store-id", "store-3");
    auto upload = sb.storage().from("b").uploadRequest("a.png", "x", {});
    EXPECT_EQ(upload.header("x-store-id"), "store-3");
}

// The same Vietnamese text can be stored as composed letters or as base letters with separate
// marks. Bodies are brought to the composed form so that stored text is uniform, while filter
// values are left alone.
TEST(RequestBuilding, TextInABodyIsSentComposedAndFilterValuesAsGiven) {
    auto sb = makeClient();
    const QString composed = QStringLiteral("Đồ uống");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // Guards the test itself: if both forms were equal, for instance because this source file had
    // been saved decomposed, the comparisons below would prove nothing.
    ASSERT_NE(decomposed, composed);
    const std::string nfd = decomposed.toStdString(), nfc = composed.toStdString();
    // Rows, nested values and a function's arguments: every text composed; keys, numbers, ASCII and emoji as they are.
    const Json row = {{"name", nfd},
                      {"qty", 2},
                      {"tags", Json::array({nfd, "ascii", "🍵"})},
                      {"detail", {{"note", nfd}}},
                      {"digest", "9f86d081884c7d65"}};
    // The same row as it should arrive: the three decomposed texts differ, one at the top, one in
    // a list and one in a nested object, and the rest is identical.
    const Json composedRow = {{"name", nfc},
                              {"qty", 2},
                              {"tags", Json::array({nfc, "ascii", "🍵"})},
                              {"detail", {{"note", nfc}}},
                              {"digest", "9f86d081884c7d65"}};
    // Insert, upsert, update and function calls are each checked, because each is a separate way
    // for text to get into a body.
    EXPECT_EQ(velico::parseJson(sb.from("products").insert(row).buildRequest().body), composedRow);
    EXPECT_EQ(velico::parseJson(sb.from("products").upsert(Json::array({row})).buildRequest().body),
              Json::array({composedRow}));
    EXPECT_EQ(velico::parseJson(sb.from("products").update(row).eq("id", "u1").buildRequest().body), composedRow);
    EXPECT_EQ(velico::parseJson(sb.rpc("f", Json{{"p_lines", Json::array({row})}}).buildRequest().body),
              (Json{{"p_lines", Json::array({composedRow})}}));
    // A lookup finds the row as it is stored: its value goes as given.
    auto read = sb.from("store_roles").eq("name", nfd).in("key", Json::array({nfd, nfc})).buildRequest();
    // Composing the values here would miss a row whose name was stored decomposed. Listing both
    // forms, as the key filter does, finds either.
    EXPECT_EQ(serverView(read.url), (Params{{"select", "*"},
                                            {"name", "eq." + decomposed},
                                            {"key", "in.(\"" + decomposed + "\",\"" + composed + "\")"}}));
}

// Names reach the URL in two places, the table in the path and the column in a parameter's key,
// and both need escaping: "ả" becomes %E1%BA%A3.
TEST(RequestBuilding, TableNamesAndColumnKeysAreEncoded) {
    auto sb = makeClient();
    auto req = sb.from(QStringLiteral("bảng x")).eq("data->>kind", "a").buildRequest();
    EXPECT_EQ(req.url.path(QUrl::FullyEncoded), QStringLiteral("/rest/v1/b%E1%BA%A3ng%20x"));
    // Index 0 is the default select=*, so the filter is the second parameter.
    EXPECT_EQ(serverView(req.url).value(1), (QPair<QString, QString>("data->>kind", "eq.a")));
}

} // namespace
