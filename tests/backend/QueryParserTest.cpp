// The query grammar: select trees, filter values, and/or trees, order lists.
#include <gtest/gtest.h>

#include "http/ApiError.h"
#include "http/QueryString.h"
#include "rest/QueryParser.h"

using namespace backend;
using namespace backend::rest;

namespace {
// Turns a refusal into its code, so that a test can compare it. An empty string means nothing was
// thrown; an exception of another type passes through and fails the test.
std::string errorCode(const std::function<void()> &f) {
    try {
        f();
    } catch (const http::ApiError &e) {
        return e.code();
    }
    return "";
}
} // namespace

TEST(QueryString, PlusIsASpaceAndEverythingIsPercentDecoded) {
    // A plus is turned into a space before percent decoding, otherwise the %2B of the time zone
    // would end up as a space too. A name without an equals sign and a name with an empty value
    // both keep their place in the list, which makes six pairs.
    const auto p = http::parseQuery("a=x+y&b=%2B07%3A00&c=%22q%2Cr%22&flag&d=&e=%E1%BB%87");
    ASSERT_EQ(p.size(), 6);
    EXPECT_EQ(p[0].second, "x y");
    EXPECT_EQ(p[1].second, "+07:00");
    EXPECT_EQ(p[2].second, "\"q,r\"");
    EXPECT_EQ(p[3].first, "flag");
    EXPECT_EQ(p[4].second, "");
    // Three escaped bytes form one UTF-8 character, so decoding has to join the bytes before it
    // makes text of them.
    EXPECT_EQ(p[5].second, QString::fromUtf8("ệ"));
}

TEST(QueryParser, SelectTreeWithAliasesCastsJsonPathsAndEmbeds) {
    const auto items = parseSelect(
        "id, total::text,amount:price,data->>kind,data->items->0, store:stores!store_id!inner(name,code),lines:order_items(*,p:products(name))");
    // Commas inside parentheses belong to the embed and do not split the outer list, hence seven
    // items.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0].field.name, "id");
    EXPECT_EQ(items[1].cast, "text");
    EXPECT_EQ(items[2].alias, "amount");
    EXPECT_EQ(items[2].key(), "amount");
    EXPECT_EQ(items[3].field.path.size(), 1u);
    EXPECT_TRUE(items[3].field.path[0].asText);
    // Without an alias the key in the answer is the last step of the JSON path, not the column
    // name data.
    EXPECT_EQ(items[3].key(), "kind");
    // An all-digit step such as 0 is an array index and not an object key.
    EXPECT_TRUE(items[4].field.path[1].isIndex);
    EXPECT_EQ(items[5].kind, SelectItem::Kind::Embed);
    EXPECT_EQ(items[5].relation, "stores");
    // Of the two parts after an exclamation mark, inner is a join kind and the other is taken as
    // the hint.
    EXPECT_EQ(items[5].hint, "store_id");
    EXPECT_EQ(items[5].join, JoinKind::Inner);
    EXPECT_EQ(items[5].key(), "store");
    ASSERT_EQ(items[6].children.size(), 2u);
    EXPECT_EQ(items[6].children[0].kind, SelectItem::Kind::Star);
    EXPECT_EQ(items[6].children[1].children[0].field.name, "name");

    EXPECT_TRUE(parseSelect("").empty());
    EXPECT_EQ(parseSelect("\"odd,name\"")[0].field.name, "odd,name");
    // count() and rel() are written alike; the name decides between an aggregate and an embed with
    // no columns.
    EXPECT_EQ(parseSelect("count()")[0].kind, SelectItem::Kind::Aggregate);
    EXPECT_EQ(parseSelect("rel()")[0].children.size(), 0u);
    // In order: a trailing comma, an open parenthesis, a cast without a type, two join kinds and a
    // list without a relation.
    for (const char *bad : {"id,", "a(b", "a::", "x!inner!left!y(z)", "(a)"})
        EXPECT_EQ(errorCode([&] { parseSelect(bad); }), "PGRST100") << bad;
}

TEST(QueryParser, TopLevelFilterValuesAreLiteralButInListsAreQuoted) {
    // Only the first dot matters here; commas, parentheses and quotes after it are plain text of
    // the value.
    auto e = parseFilterValue("eq.a,b(c)\"d\"");
    EXPECT_EQ(e.op, "eq");
    EXPECT_EQ(e.value, "a,b(c)\"d\"");

    e = parseFilterValue("not.in.(1,\"two, three\",\"a\\\"q\",\"back\\\\slash\", sp,\"\")");
    EXPECT_TRUE(e.negated);
    // Quotes protect a comma, and a backslash escapes a quote or another backslash. An unquoted
    // item keeps its leading space, and a quoted empty item still counts, unlike the empty list of
    // in.() below.
    EXPECT_EQ(e.list, (std::vector<std::string>{"1", "two, three", "a\"q", "back\\slash", " sp", ""}));
    EXPECT_TRUE(parseFilterValue("in.()").list.empty());
    EXPECT_EQ(parseFilterValue("is.NULL").value, "null");
    EXPECT_EQ(parseFilterValue("like(any).{A*,B*}").quantifier, "any");
    EXPECT_EQ(parseFilterValue("fts(simple).cat").language, "simple");
    EXPECT_EQ(parseFilterValue("eq.").value, "");

    // An unknown operator, no operator separator, an open list, text after the list, an unknown
    // word for is, and a quantifier on in, which takes none.
    for (const char *bad : {"equals.1", "eq", "in.(a,b", "in.(a)x", "is.maybe", "in(any).(1)"})
        EXPECT_EQ(errorCode([&] { parseFilterValue(bad); }), "PGRST100") << bad;
}

TEST(QueryParser, LogicTreesNestAndQuoteValues) {
    const auto t = parseLogic("(status.in.(a,\"b,c\"),total.gt.0,and(note.is.null,not.or(x.eq.\"1,2)\",y.neq.{1,2})))",
                              false, false);
    // The second argument of parseLogic says whether the outer list is joined by and; nested
    // groups name their own operator.
    EXPECT_FALSE(t.isAnd);
    ASSERT_EQ(t.children.size(), 3u);
    EXPECT_EQ(t.children[0].filter.expr.list, (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(t.children[1].filter.expr.value, "0");
    const auto &inner = t.children[2];
    EXPECT_TRUE(inner.isAnd);
    EXPECT_TRUE(inner.children[1].negated);
    // The quotes keep the comma and the parenthesis inside the value, and braces do the same for
    // {1,2} in the next check. Otherwise either comma would start a new condition.
    EXPECT_EQ(inner.children[1].children[0].filter.expr.value, "1,2)");
    EXPECT_EQ(inner.children[1].children[1].filter.expr.value, "{1,2}");

    EXPECT_EQ(parseLogic("(data->>kind.eq.x)", true, false).children[0].filter.field.path[0].key, "kind");
    // An open group, no group at all, an unknown operator, a trailing comma and an empty group.
    for (const char *bad : {"(a.eq.1", "a.eq.1", "(a.zz.1)", "(a.eq.1,)", "()"})
        EXPECT_EQ(errorCode([&] { parseLogic(bad, true, false); }), "PGRST100") << bad;
}

TEST(QueryParser, OrderListsAndKeys) {
    const auto o = parseOrder("name.desc.nullslast,created_at,qty.asc.nullsfirst");
    ASSERT_EQ(o.size(), 3u);
    EXPECT_TRUE(o[0].descending);
    EXPECT_EQ(o[0].nulls, OrderTerm::Nulls::Last);
    // A term without a direction sorts ascending.
    EXPECT_FALSE(o[1].descending);
    EXPECT_EQ(o[2].nulls, OrderTerm::Nulls::First);
    EXPECT_EQ(errorCode([] { parseOrder("name.sideways"); }), "PGRST100");
    EXPECT_EQ(errorCode([] { parseOrder("rel(col).desc"); }), "PGRST100");

    EXPECT_EQ(splitKey("items.status"), (std::vector<std::string>{"items", "status"}));
    // A dot inside quotes does not split, and splitKey leaves the quotes on; parseColumnList below
    // takes them off.
    EXPECT_EQ(splitKey("\"a.b\".c"), (std::vector<std::string>{"\"a.b\"", "c"}));
    EXPECT_EQ(parseColumnList("\"a\",b", "columns"), (std::vector<std::string>{"a", "b"}));
}
