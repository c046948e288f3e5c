// The socket and its channels: handshake, heartbeat, join/leave, errors, tokens, idle close.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QTcpSocket>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/Async.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// What upgrade() read back. A status of 0 means that no connection was made or no status code
// could be read, so it matches no expected HTTP code. The body stays null when the answer had
// none.
struct UpgradeAnswer {
    int status = 0;
    Json body;
};

// A websocket upgrade request by hand, to read the server's refusal.
UpgradeAnswer upgrade(const QByteArray &query, const QByteArray &extraHeaders = {}) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, TestBackend::instance().port());
    if (!s.waitForConnected(5000)) return {};
    s.write("GET /realtime/v1/websocket?" + query +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
            extraHeaders + "\r\n");
    QByteArray data;
    // An answer can arrive in several pieces, so bytes are gathered until the blank line after the
    // headers and then until the announced body length is there. An answer without Content-Length,
    // such as a 101, is complete at the blank line. Five seconds without new data, or a closed
    // connection, also ends the loop, and whatever has come by then is parsed.
    while (s.waitForReadyRead(5000)) {
        data += s.readAll();
        const int end = data.indexOf("\r\n\r\n");
        if (end < 0) continue;
        // Header names are case-insensitive, so the search runs on a lower-cased copy; the body is
        // later cut from the untouched data.
        const QByteArray head = data.left(end).toLower();
        const int cl = head.indexOf("content-length:");
        // "content-length:" is 15 characters long, so the value runs from cl + 15 up to the line's
        // '\r'. For "content-length: 30\r" that cuts out " 30", which trims to 30.
        const int length = cl < 0 ? 0 : head.mid(cl + 15, head.indexOf('\r', cl) - cl - 15).trimmed().toInt();
        if (data.size() - end - 4 >= length) break;
    }
    UpgradeAnswer a;
    // In "HTTP/1.1 401 ..." the protocol and the space take nine characters, so the three-digit
    // code starts at offset 9. With no data the cut is empty and toInt() gives 0.
    a.status = data.mid(9, 3).toInt();
    const QByteArray body = data.mid(data.indexOf("\r\n\r\n") + 4);
    if (!body.isEmpty()) a.body = velico::parseJson(body);
    return a;
}

// The full topic as clients send it. The part after "realtime:" is what the server reports as the
// channel name in its system messages.
const QString kRoom = QStringLiteral("realtime:room-a");

} // namespace

// A refusal comes as a plain HTTP answer before any websocket exists, so these cases go through
// upgrade() to see its status and body. RtClient is used only for handshakes that must succeed.
TEST(RealtimeSocket, HandshakeChecksTheApiKey) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Case {
        QByteArray query;
        int status;
        // Null means that only the status is compared.
        Json body;
    };
    // The expired token and the one without exp are not API keys either, yet the answer must name
    // the fault in their claims. The last case has a good key and fails on vsn alone, hence 400
    // and not 401.
    const std::vector<Case> cases = {
        {"vsn=1.0.0", 401, {{"error", "API key is missing"}}},
        {"apikey=&vsn=1.0.0", 401, {{"error", "API key is missing"}}},
        {"apikey=not-a-token", 401, {{"error", "The token provided is not a valid JWT"}}},
        {"apikey=" + signedToken({{"role", "anon"}, {"exp", now - 10}}), 401, {{"error", "Token has expired"}}},
        {"apikey=" + signedToken({{"role", "anon"}}), 401, {{"error", "Fields `role` and `exp` are required in JWT"}}},
        // a valid token that is not one of the API keys
        {"apikey=" + w.aliceToken, 401, nullptr},
        {"apikey=" + be.anonKey() + "&vsn=3.0.0", 400, {{"error", "Unsupported serializer version"}}},
    };
    for (const auto &c : cases) {
        // Signed tokens are long, so the trace shows only the first 60 characters of the query.
        SCOPED_TRACE(c.query.left(60).toStdString());
        const UpgradeAnswer a = upgrade(c.query);
        EXPECT_EQ(a.status, c.status);
        if (!c.body.is_null()) {
            EXPECT_EQ(a.body, c.body);
        }
    }
    // The query has no apikey here, so the header alone must let the request through. The extra
    // header brings its own line end because upgrade() adds only the closing blank line.
    EXPECT_EQ(upgrade("vsn=1.0.0", "x-api-key: " + be.anonKey() + "\r\n").status, 101);

    RtClient byHeader(RtClient::Options{.keyInHeader = true});
    EXPECT_TRUE(byHeader.open());
    RtClient service(RtClient::Options{.apikey = be.serviceKey()});
    EXPECT_TRUE(service.open());
}

TEST(RealtimeSocket, HeartbeatsJoinsLeavesAndUnmatchedTopics) {
    // With the client's own heartbeats off, the one pushed by hand below is the only one on this
    // socket.
    RtClient c(RtClient::Options{.heartbeats = false});
    ASSERT_TRUE(c.open());

    const QString hb = c.push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"));
    const auto hbReply = c.next(reply(hb));
    ASSERT_TRUE(hbReply);
    EXPECT_EQ((*hbReply)["topic"], "phoenix");
    EXPECT_EQ((*hbReply)["payload"], Json({{"status", "ok"}, {"response", Json::object()}}));
    EXPECT_FALSE(hbReply->contains("join_ref")); // 1.0.0 server frames carry no join_ref
    // Compares the frame's text and not its parsed form, so the order of the keys and the absence
    // of spaces count too.
    EXPECT_EQ((*hbReply)["raw"], R"({"topic":"phoenix","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":")" +
                                     hb.toStdString() + "\"}");

    // Before a join, pushes to the topic are unmatched.
    const QString early = c.push(kRoom, QStringLiteral("broadcast"), {{"type", "broadcast"}, {"event", "x"}});
    EXPECT_EQ(c.replyTo(early), Json({{"status", "error"}, {"response", {{"reason", "unmatched topic"}}}}));

    const Json joined = c.join(kRoom);
    EXPECT_EQ(joined, Json({{"status", "ok"}, {"response", {{"postgres_changes", Json::array()}}}}));

    // Three ways a join can fail: the prefix with no name after it, a name without the prefix, and
    // a postgres_changes that is not a list.
    EXPECT_EQ(c.join(QStringLiteral("realtime:"))["response"]["reason"], "TopicNameRequired: You must provide a topic name");
    EXPECT_EQ(c.join(QStringLiteral("room-a"))["response"]["reason"], "unmatched topic");
    EXPECT_EQ(c.join(QStringLiteral("realtime:bad"), Json{{"postgres_changes", "all"}})["status"], "error");

    // Leave: ok to the leave, then phx_close with the join's ref.
    const QString joinRef = c.joinRef(kRoom);
    const QString leave = c.push(kRoom, QStringLiteral("phx_leave"));
    EXPECT_EQ(c.replyTo(leave)["status"], "ok");
    const auto closed = c.next(event(kRoom, QStringLiteral("phx_close")));
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["ref"], joinRef.toStdString());
    // After the close the topic is back to where it was before the join, and pushes to it are
    // refused with the same reason.
    const QString after = c.push(kRoom, QStringLiteral("presence"), {{"type", "presence"}});
    EXPECT_EQ(c.replyTo(after)["response"]["reason"], "unmatched topic");
    // Leaving a topic that is not joined is fine.
    EXPECT_EQ(c.replyTo(c.push(QStringLiteral("realtime:never"), QStringLiteral("phx_leave")))["status"], "ok");
}

TEST(RealtimeSocket, SecondJoinReplacesTheFirst) {
    RtClient c;
    ASSERT_TRUE(c.open());
    ASSERT_EQ(c.join(kRoom)["status"], "ok");
    const QString first = c.joinRef(kRoom);
    // Unlike the first join, this one turns presence on. The presence_state and the ok to track
    // further down therefore show that the new join's settings are in force, while the phx_close
    // carries the first join's ref.
    ASSERT_EQ(c.join(kRoom, Json{{"presence", {{"enabled", true}, {"key", ""}}}})["status"], "ok");
    const auto closed = c.next(event(kRoom, QStringLiteral("phx_close")));
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["ref"], first.toStdString());
    EXPECT_TRUE(c.next(event(kRoom, QStringLiteral("presence_state"))));
    const QString track = c.push(kRoom, QStringLiteral("presence"), {{"type", "presence"}, {"event", "track"}});
    EXPECT_EQ(c.replyTo(track)["status"], "ok");
}

TEST(RealtimeSocket, SpeaksVsn2TextFrames) {
    RtClient c(RtClient::Options{.vsn = QStringLiteral("2.0.0")});
    ASSERT_TRUE(c.open());
    // The join is pushed by hand because the test needs the whole reply frame. In 2.0.0 that frame
    // carries join_ref, which for a join equals the ref of the push itself.
    const QString ref = c.push(kRoom, QStringLiteral("phx_join"), {{"config", Json::object()}});
    const auto r = c.next(reply(ref));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["join_ref"], ref.toStdString());
    EXPECT_EQ((*r)["payload"]["status"], "ok");
}

TEST(RealtimeSocket, JoinChecksItsAccessToken) {
    const RtWorld &w = RtWorld::get();
    // One socket serves all the joins below. The last one succeeds, which shows that a refused
    // join neither closes the socket nor blocks the topic.
    RtClient c;
    ASSERT_TRUE(c.open());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(c.join(kRoom, {}, "nonsense")["response"]["reason"],
              "InvalidJWTToken: The token provided is not a valid JWT");
    const Json expired = c.join(kRoom, {}, userToken(w.alice, -30));
    EXPECT_EQ(expired["status"], "error");
    // Only the start is compared, because the message goes on with the seconds since expiry, which
    // depend on how long the test took.
    EXPECT_TRUE(QString::fromStdString(expired["response"]["reason"].get<std::string>())
                    .startsWith(QStringLiteral("InvalidJWTToken: Token has expired")));
    EXPECT_EQ(c.join(kRoom, {}, signedToken({{"role", "authenticated"}, {"sub", w.alice.toStdString()}, {"iat", now}}))
                  ["response"]["reason"],
              "InvalidJWTToken: Fields `role` and `exp` are required in JWT");
    EXPECT_EQ(c.join(kRoom, {}, w.aliceToken)["status"], "ok");
}

TEST(RealtimeSocket, AccessTokenPushesKeepOrEndTheChannel) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    ASSERT_EQ(c.join(kRoom, {}, w.aliceToken)["status"], "ok");
    c.push(kRoom, QStringLiteral("access_token"), {{"access_token", w.carolToken.toStdString()}});
    // no reply, the channel stays
    EXPECT_TRUE(c.collect(event(kRoom, QStringLiteral("phx_close")), 300).empty());

    // A token that is already over ends the channel in two steps: a system message with the
    // reason, then phx_close.
    c.push(kRoom, QStringLiteral("access_token"), {{"access_token", userToken(w.alice, -5).toStdString()}});
    const auto system = c.next(event(kRoom, QStringLiteral("system")));
    ASSERT_TRUE(system);
    EXPECT_EQ((*system)["payload"]["extension"], "system");
    EXPECT_EQ((*system)["payload"]["status"], "error");
    EXPECT_EQ((*system)["payload"]["channel"], "room-a");
    EXPECT_TRUE(QString::fromStdString((*system)["payload"]["message"].get<std::string>())
                    .startsWith(QStringLiteral("Token has expired")));
    EXPECT_TRUE(c.next(event(kRoom, QStringLiteral("phx_close"))));
}

TEST(RealtimeSocket, ExpiringTokenEndsTheChannelAndSilentSocketsAreClosed) {
    const RtWorld &w = RtWorld::get();
    RtClient expiring;
    ASSERT_TRUE(expiring.open());
    // Valid at the join also on a busy machine (expiry is counted in whole seconds), then soon over.
    ASSERT_EQ(expiring.join(kRoom, {}, userToken(w.alice, 4))["status"], "ok");

    // silent and lively differ only in their heartbeats, so the heartbeats must be what keeps
    // lively open at the end.
    RtClient silent(RtClient::Options{.heartbeats = false});
    ASSERT_TRUE(silent.open());
    RtClient lively;
    ASSERT_TRUE(lively.open());

    // The wait is set to 30 seconds, well above the token's four-second life.
    const auto system = expiring.next(event(kRoom, QStringLiteral("system")), 30000);
    ASSERT_TRUE(system);
    EXPECT_EQ((*system)["payload"]["status"], "error");
    EXPECT_TRUE(expiring.next(event(kRoom, QStringLiteral("phx_close"))));

    // The back end runs with a short idle limit in these tests (RtWorld).
    EXPECT_TRUE(testsupport::waitUntil([&] { return !silent.isOpen(); }));
    EXPECT_TRUE(lively.isOpen());
}
