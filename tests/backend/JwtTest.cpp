// Tokens and the gateway: signing, verification with leeway, and the API-key check.
#include <gtest/gtest.h>

#include "auth/Gateway.h"
#include "auth/Jwt.h"
#include "http/ApiError.h"

using namespace backend;

namespace {
// Signs tokens with a test secret and checks how they are verified, first by the bare functions
// and then through the gateway that reads them from a request. Time is always passed in or taken
// from a replaceable clock, so expiry is tested without waiting. The gateway test has an order to
// keep: a user token is accepted first, and only then is the clock moved past its expiry.
const QByteArray kSecret = "0123456789abcdef0123456789abcdef";
// Every time claim below is an offset from this value, so the results do not depend on the day the
// tests run.
constexpr qint64 kNow = 1'800'000'000;
} // namespace

TEST(Jwt, VerifiesItsOwnTokensAndChecksTimesWithLeeway) {
    struct Case {
        const char *name;
        Json claims;
        bool ok;
        std::string error;
    };
    // The rows bracket the leeway: an expiry 20 seconds ago is still accepted and one 31 seconds
    // ago is not. For times ahead, an iat 10 seconds in the future passes, while 120 seconds is
    // refused for both nbf and iat.
    const std::vector<Case> cases = {
        {"valid", {{"role", "authenticated"}, {"sub", "u1"}, {"exp", kNow + 60}}, true, ""},
        {"expired within leeway", {{"role", "anon"}, {"exp", kNow - 20}}, true, ""},
        {"expired beyond leeway", {{"role", "anon"}, {"exp", kNow - 31}}, false, "JWT expired"},
        {"not yet valid", {{"role", "anon"}, {"nbf", kNow + 120}}, false, "JWT not yet valid"},
        {"issued in the future", {{"role", "anon"}, {"iat", kNow + 120}}, false, "JWT issued at future"},
        {"iat within leeway", {{"role", "anon"}, {"iat", kNow + 10}}, true, ""},
        {"exp not a number", {{"role", "anon"}, {"exp", "soon"}}, false, "JWT claims have the wrong type"},
    };
    for (const auto &c : cases) {
        const auto r = auth::verifyJwt(auth::signJwt(c.claims, kSecret), kSecret, kNow);
        EXPECT_EQ(r.ok(), c.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // Claims are compared only for accepted tokens; for refused ones the test asks nothing
        // beyond the error text.
        if (c.ok) {
            EXPECT_EQ(r.claims, c.claims) << c.name;
        }
    }
}

TEST(Jwt, RefusesForgedAndMalformedTokens) {
    const QByteArray good = auth::signJwt({{"role", "service_role"}}, kSecret);
    const QList<QByteArray> parts = good.split('.');
    const QByteArray otherSecret = auth::signJwt({{"role", "service_role"}}, "another-secret-another-secret-xx");
    // The signature is empty but its dot is kept, so the token still has three parts and gets as
    // far as the algorithm check.
    const QByteArray noneAlg = auth::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + parts[1] + ".";
    // Pairs new claims with the signature made for the old ones. The role is unchanged, so it is
    // the signature that must give the change away.
    const QByteArray changedClaims =
        parts[0] + "." + auth::base64UrlEncode(R"({"role":"service_role","sub":"x"})") + "." + parts[2];
    struct Case {
        QByteArray token;
        std::string error;
    };
    // A foreign secret and altered claims give the same message. The last token is unreadable but
    // has three parts, so it passes the count and fails later with a different text.
    const std::vector<Case> cases = {
        {"abc", "Expected 3 parts in JWT; got 1"},
        {"a.b.c.d", "Expected 3 parts in JWT; got 4"},
        {otherSecret, "No suitable key or wrong key type"},
        {noneAlg, "Wrong or unsupported encoding algorithm"},
        {changedClaims, "No suitable key or wrong key type"},
        {"!!.??.**", "JWT cryptographic operation failed"},
    };
    for (const auto &c : cases) {
        const auto r = auth::verifyJwt(c.token, kSecret, kNow);
        EXPECT_FALSE(r.ok()) << c.token.constData();
        EXPECT_EQ(r.error, c.error) << c.token.constData();
    }
}

TEST(Gateway, ChecksTheApiKeyAndTakesTheRoleFromTheBearer) {
    const QByteArray anon = auth::signJwt({{"role", "anon"}}, kSecret);
    const QByteArray service = auth::signJwt({{"role", "service_role"}}, kSecret);
    auth::Gateway gw({kSecret, anon, service});
    // Must be set before the first token is checked, or the expiry times built from kNow would be
    // judged by another clock.
    gw.clock = [] { return kNow; };

    auto request = [](http::HeaderList headers, QByteArray query = {}) {
        http::HttpRequest r;
        r.method = "GET";
        r.headers = std::move(headers);
        r.rawQuery = std::move(query);
        return r;
    };
    // Gives 0 when nothing is thrown, which no HTTP status can be confused with.
    auto status = [&](const http::HttpRequest &r) {
        try {
            gw.requireApiKey(r);
            return 0;
        } catch (const http::ApiError &e) {
            return e.status();
        }
    };
    // The key is accepted from either of two headers or from the query. A missing key and one with
    // a single extra character are both 401.
    EXPECT_EQ(status(request({{"apikey", anon}})), 0);
    EXPECT_EQ(status(request({}, "apikey=" + service)), 0);
    EXPECT_EQ(status(request({{"x-api-key", anon}})), 0);
    EXPECT_EQ(status(request({})), 401);
    EXPECT_EQ(status(request({{"apikey", anon + "x"}})), 401);
    try {
        gw.requireApiKey(request({{"apikey", "nope"}}));
        FAIL();
    } catch (const http::ApiError &e) {
        EXPECT_EQ(e.body().value("message", ""), "Invalid API key");
    }

    EXPECT_EQ(gw.authenticate(request({{"apikey", anon}})).role, "anon");
    const QByteArray user = auth::signJwt({{"role", "authenticated"}, {"sub", "u-1"}, {"exp", kNow + 100}}, kSecret);
    // The request carries no apikey, so authenticate works from the bearer alone; checking the key
    // is the separate job of requireApiKey.
    const auto ctx = gw.authenticate(request({{"authorization", "Bearer " + user}}));
    EXPECT_EQ(ctx.role, "authenticated");
    EXPECT_EQ(ctx.claims.value("sub", ""), "u-1");

    const QByteArray expired = auth::signJwt({{"role", "authenticated"}, {"exp", kNow - 100}}, kSecret);
    // Correctly signed, so it is the role itself that gets refused, with code 22023 instead of a
    // token error.
    const QByteArray admin = auth::signJwt({{"role", "postgres"}}, kSecret);
    struct Case {
        QByteArray bearer;
        std::string code;
    };
    for (const Case &c : std::vector<Case>{{"Bearer x.y", "PGRST301"}, {"Bearer " + expired, "PGRST303"},
                                           {"Bearer " + admin, "22023"}}) {
        try {
            gw.authenticate(request({{"authorization", c.bearer}}));
            // Records the failure without leaving the test, so the remaining bearers are still
            // tried.
            ADD_FAILURE() << c.bearer.constData();
        } catch (const http::ApiError &e) {
            EXPECT_EQ(e.status(), 401);
            EXPECT_EQ(e.code(), c.code);
            // The challenge header is required only for the two token errors; the refused role is
            // left out of that check.
            if (c.code != "22023") {
                EXPECT_TRUE(e.toResponse().header("WWW-Authenticate").startsWith("Bearer"));
            }
        }
    }

    // A token seen before is not verified again, but its times are: past its expiry it is refused.
    const qint64 later = kNow + 200;
    gw.clock = [later] { return later; };
    try {
        // The same token that was accepted above. It expires at kNow + 100 and the clock now reads
        // kNow + 200, well beyond the leeway.
        gw.authenticate(request({{"authorization", "Bearer " + user}}));
        ADD_FAILURE() << "an expired token was taken";
    } catch (const http::ApiError &e) {
        EXPECT_EQ(e.code(), "PGRST303");
    }
}
