// Pure parts of realtime: filter grammar, frames of both serializers, store ids in topics, realtime tokens.
#include <gtest/gtest.h>
#include "auth/Jwt.h"
#include "realtime/ChangeFilter.h"
#include "realtime/Identity.h"
#include "realtime/Protocol.h"
#include "realtime/StoreTopics.h"
#include "realtime/Subscriptions.h"

using namespace backend::realtime;

namespace {

// A filter's text and the conditions it must give, in the order they are written. Each condition
// is a column, an operator and a list of values, which holds one entry except for "in".
struct FilterCase {
    const char *text;
    std::vector<FilterCondition> expected;
};

} // namespace

TEST(RealtimeFilter, ParsesTheSupportedGrammar) {
    // An empty text gives no condition at all, while "name=in.()" gives one condition with no
    // values. Inside quotes a backslash escapes the next character, so \" becomes a quote; outside
    // them it stands for itself, as in c\d. Quotes count only when they enclose the whole value:
    // "half" quoted keeps its quote marks as plain text. After the operator's dot, further dots
    // and equals signs belong to the value.
    const std::vector<FilterCase> cases = {
        {"", {}},
        {"store_id=eq.42", {{"store_id", "eq", {"42"}}}},
        {"qty=neq.1", {{"qty", "neq", {"1"}}}},
        {"qty=lt.1", {{"qty", "lt", {"1"}}}},
        {"qty=lte.1", {{"qty", "lte", {"1"}}}},
        {"qty=gt.1", {{"qty", "gt", {"1"}}}},
        {"qty=gte.1", {{"qty", "gte", {"1"}}}},
        {"name=in.(a,b,c)", {{"name", "in", {"a", "b", "c"}}}},
        {"name=in.()", {{"name", "in", {}}}},
        {R"(name=in.("a,b","say \"hi\"",c\d))", {{"name", "in", {"a,b", "say \"hi\"", "c\\d"}}}},
        {"store_id=eq.7,qty=gt.2", {{"store_id", "eq", {"7"}}, {"qty", "gt", {"2"}}}},
        // a comma that does not start another filter belongs to the value
        {"name=eq.a,b", {{"name", "eq", {"a,b"}}}},
        {"name=eq.x.y=z", {{"name", "eq", {"x.y=z"}}}},
        {R"(name=eq."a,b",qty=eq.1)", {{"name", "eq", {"a,b"}}, {"qty", "eq", {"1"}}}},
        {R"(note=eq."half" quoted)", {{"note", "eq", {"\"half\" quoted"}}}},
        {"name=eq.", {{"name", "eq", {""}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFilter(c.text), c.expected);
    }
}

TEST(RealtimeFilter, RefusesWhatItCannotRead) {
    std::string hundredAndOne = "n=in.(";
    // Runs from 0 to 100 inclusive, which makes 101 values, one more than a list may hold.
    for (int i = 0; i <= 100; ++i) hundredAndOne += (i ? "," : "") + std::to_string(i);
    hundredAndOne += ")";
    // The cases lack an operator, a value or a column, name an unknown operator, or leave the list
    // or a quote open. In a=in.("x) the open quote swallows the closing bracket. c_str() gives all
    // list elements the same type, which the braced list needs.
    for (const std::string text : {"store_id", "store_id=eq", "=eq.1", "qty=like.1", "a=in.(1,2", "a=in.1",
                                   "a=in.(\"x)", hundredAndOne.c_str()}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseFilter(text), FilterError);
    }
    std::string hundred = "n=in.(";
    // Runs from 0 to 99, so exactly 100 values, the largest list that is accepted.
    for (int i = 0; i < 100; ++i) hundred += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(parseFilter(hundred + ")").front().values.size(), 100u);
}

TEST(RealtimeFilter, ArrayLiteralsEscapeQuotesAndBackslashes) {
    // Every element is quoted. A comma then does not split it, and NULL stays a word, where
    // PostgreSQL would read a bare NULL as a null element.
    EXPECT_EQ(arrayLiteral({"a", "b,c", "d\"e", "f\\g", "NULL"}), R"({"a","b,c","d\"e","f\\g","NULL"})");
    EXPECT_EQ(arrayLiteral({}), "{}");
}

TEST(RealtimeFrames, DecodeAndEncodeBothSerializers) {
    const auto v1 = decodeFrame(R"({"topic":"realtime:x","event":"phx_join","payload":{"a":1},"ref":"3","join_ref":"3"})", Vsn::V1);
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->topic, "realtime:x");
    EXPECT_EQ(v1->event, "phx_join");
    EXPECT_EQ(v1->payload, Json({{"a", 1}}));
    EXPECT_EQ(v1->ref, "3");
    EXPECT_EQ(v1->joinRef, "3");

    // The 2.0.0 array holds join_ref, ref, topic, event and payload, in that order.
    const auto v2 = decodeFrame(R"(["1","7","realtime:x","broadcast",{"type":"broadcast"}])", Vsn::V2);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->joinRef, "1");
    EXPECT_EQ(v2->ref, "7");
    EXPECT_EQ(v2->event, "broadcast");

    // A numeric ref is turned into text, and a null payload into an object, so later code meets
    // one form of each.
    const auto numericRef = decodeFrame(R"({"topic":"phoenix","event":"heartbeat","payload":null,"ref":12})", Vsn::V1);
    ASSERT_TRUE(numericRef);
    EXPECT_EQ(numericRef->ref, "12");
    EXPECT_TRUE(numericRef->payload.is_object());

    // Bad input gives an empty result and no exception. The cases are text that is not JSON, an
    // array, a topic that is not a string, and a missing topic.
    for (const char *bad : {"not json", "[]", R"({"topic":1,"event":"x"})", R"({"event":"x"})"})
        EXPECT_FALSE(decodeFrame(bad, Vsn::V1)) << bad;
    // The format is not guessed from the text: a 1.0.0 object is refused under V2, and so is an
    // array with four elements where five are needed.
    EXPECT_FALSE(decodeFrame(R"({"topic":"t","event":"e","payload":{},"ref":"1"})", Vsn::V2));
    EXPECT_FALSE(decodeFrame(R"(["1","2","t","e"])", Vsn::V2));

    // The server's 1.0.0 frames never carry join_ref; 2.0.0 frames are arrays.
    EXPECT_EQ(encodeFrame(Vsn::V1, "realtime:x", "phx_reply", okReply(), std::string("5"), std::string("4")),
              R"({"topic":"realtime:x","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":"5"})");
    EXPECT_EQ(encodeFrame(Vsn::V2, "realtime:x", "phx_reply", okReply(), std::string("5"), std::string("4")),
              R"(["4","5","realtime:x","phx_reply",{"status":"ok","response":{}}])");
    // The raw payload goes into the frame as it is, so 1.50 keeps its final zero, which parsing
    // and writing it again would lose. The topic is still escaped, and a missing ref is written as
    // null.
    EXPECT_EQ(encodeFrameRaw(Vsn::V1, "t\"q", "broadcast", "{\"n\":1.50}", std::nullopt),
              R"({"topic":"t\"q","event":"broadcast","payload":{"n":1.50},"ref":null})");
    // No version given means 1.0.0; an unknown one gives an empty result and no fallback.
    EXPECT_EQ(vsnFromText(QString()), Vsn::V1);
    EXPECT_EQ(vsnFromText(QStringLiteral("2.0.0")), Vsn::V2);
    EXPECT_FALSE(vsnFromText(QStringLiteral("3.0.0")));
}

TEST(RealtimeTopics, FindStoreIdsInTopicNames) {
    const std::string s = "0b7e4a52-9a43-4c1e-8d1f-3f5c2a1b0c9d";
    const std::string u = "AABBCCDD-1111-2222-3333-444455556666";
    EXPECT_EQ(uuidsIn("staff_sync_" + s), std::vector<std::string>{s});
    // Ids come out in lower case and in the order they appear in the name, and an underscore
    // separates them.
    EXPECT_EQ(uuidsIn("role_watch_" + u + "_" + s), (std::vector<std::string>{"aabbccdd-1111-2222-3333-444455556666", s}));
    EXPECT_EQ(uuidsIn(s + s), std::vector<std::string>{});  // a longer run of hex digits is no id
    EXPECT_EQ(uuidsIn(s + "-" + s), std::vector<std::string>{s});
    EXPECT_TRUE(uuidsIn("print_server_tickets").empty());
    EXPECT_TRUE(uuidsIn("public:orders:3").empty());
}

TEST(RealtimeBindings, IdsAreStablePositiveAndDistinct) {
    const qint64 a = bindingId("*", "public", "orders", "store_id=eq.1");
    EXPECT_EQ(a, bindingId("*", "public", "orders", "store_id=eq.1"));
    EXPECT_GT(a, 0);
    // Ids stay below 2 to the power of 27, which is 134217728.
    EXPECT_LT(a, 1 << 27);
    EXPECT_NE(a, bindingId("INSERT", "public", "orders", "store_id=eq.1"));
    // Both sets of names join to the same "abc", so an id made from the bare joined text would be
    // equal for two different tables.
    EXPECT_NE(bindingId("*", "ab", "c", ""), bindingId("*", "a", "bc", ""));
}

TEST(RealtimeTokens, NeedRoleExpAndAValidSignature) {
    const QByteArray secret = "0123456789abcdef0123456789abcdef";
    // A fixed time is passed to checkToken() instead of the clock, so the seconds in the messages
    // are exact.
    const qint64 now = 1'800'000'000;
    auto token = [&](Json claims) { return backend::auth::signJwt(claims, secret); };

    const TokenCheck ok = checkToken(token({{"role", "authenticated"}, {"sub", "u1"}, {"exp", now + 60}}), secret, now);
    // identity is dereferenced below, so the test has to stop here if the check failed.
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.identity->role, "authenticated");
    EXPECT_EQ(ok.identity->userId(), "u1");
    EXPECT_EQ(ok.identity->exp, now + 60);

    struct Case {
        QByteArray token;
        TokenCheck::Result result;
        // Empty means that the wording is not compared, only the result.
        std::string message;
    };
    // A wrong signature gets the same message as plain garbage. The seconds in the expiry message
    // are now minus exp, so now - 5 gives 5 and now gives 0. The last two tokens are well signed
    // and unexpired, but one is not valid until 300 seconds later and the other names a role that
    // is not accepted.
    const std::vector<Case> cases = {
        {"garbage", TokenCheck::Result::Invalid, "The token provided is not a valid JWT"},
        {backend::auth::signJwt({{"role", "anon"}, {"exp", now + 60}}, "another secret, long enough......"),
         TokenCheck::Result::Invalid, "The token provided is not a valid JWT"},
        {token({{"role", "anon"}}), TokenCheck::Result::MissingClaims, "Fields `role` and `exp` are required in JWT"},
        {token({{"exp", now + 60}}), TokenCheck::Result::MissingClaims, "Fields `role` and `exp` are required in JWT"},
        {token({{"role", "anon"}, {"exp", now - 5}}), TokenCheck::Result::Expired, "Token has expired 5 seconds ago"},
        // no leeway on exp: a token is over at its expiry
        {token({{"role", "anon"}, {"exp", now}}), TokenCheck::Result::Expired, "Token has expired 0 seconds ago"},
        {token({{"role", "anon"}, {"exp", now + 600}, {"nbf", now + 300}}), TokenCheck::Result::Invalid, ""},
        {token({{"role", "postgres"}, {"exp", now + 60}}), TokenCheck::Result::UnknownRole, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token.left(40).toStdString());
        const TokenCheck r = checkToken(c.token, secret, now);
        EXPECT_EQ(r.result, c.result);
        if (!c.message.empty()) {
            EXPECT_EQ(r.message(), c.message);
        }
    }
}
