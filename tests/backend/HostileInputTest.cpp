// Hostile input on every surface a client reaches, 100,000 levels deep where the surface takes nesting: each gets
// its protocol's 4xx (or a websocket close) and the server answers a normal request right after.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QWebSocket>
#include "World.h"
#include "support/Async.h"

using namespace world;

namespace {

// Sends oversized or deeply nested input to a running test backend and checks both the refusal and
// that the server still works. Small builders produce the nested text, which goes out through the
// HTTP helper, a raw TCP socket or a websocket, depending on what the case must control. After
// each case expectServing makes a normal exchange on REST, storage and realtime, so a crash or
// hang is pinned to the input that caused it. The cases of a test run one after another against
// the same backend.
constexpr int kDeep = 100000;

// Balanced, so the text is valid JSON and only its depth can be objected to: depth 3 gives [[[]]].
// It takes two bytes a level, 200,000 at kDeep.
QByteArray deepArray(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }
// "a(a(…a(id)…))": embeds nested `depth` levels.
QByteArray deepSelect(int depth) { return QByteArray("a(").repeated(depth) + "id" + QByteArray(depth, ')'); }
// "(and(and(…id.eq.1…)))": groups nested `depth` levels below the parameter's own.
QByteArray deepGroups(const QByteArray &group, int depth) {
    // One more closing bracket than depth, for the parameter's own opening one: group "and" with
    // depth 2 gives (and(and(id.eq.1))).
    return "(" + (group + "(").repeated(depth) + "id.eq.1" + QByteArray(depth + 1, ')');
}

// One request written byte for byte on a fresh connection; the status of the answer (0: none).
int rawStatus(const QByteArray &request) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, testsupport::TestBackend::instance().port());
    if (!s.waitForConnected(5000)) return 0;
    s.write(request);
    QByteArray data;
    // Each poll appends what has arrived, so an answer split over several reads still adds up. A
    // closed connection ends the wait too; otherwise a server that hangs up without answering
    // would cost the whole timeout.
    if (!testsupport::waitUntil([&] {
            data += s.readAll();
            return data.contains("\r\n\r\n") || s.state() != QAbstractSocket::ConnectedState;
        }))
        return 0; // no answer, nor a closed connection
    // The prefix is nine characters long, so the three digits of the status start at index 9. A
    // connection closed without an answer leaves data without that prefix and gives 0.
    return data.startsWith("HTTP/1.1 ") ? data.mid(9, 3).toInt() : 0;
}

// Every line in extraHeaders must end with its own CRLF: the CRLF added last is the blank line
// that ends the head, and an unterminated field would swallow it.
QByteArray requestHead(const QByteArray &target, const QByteArray &extraHeaders = {}) {
    auto &be = testsupport::TestBackend::instance();
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + be.anonKey() + "\r\nAuthorization: Bearer " +
           World::get().aliceToken + "\r\n" + extraHeaders + "\r\n";
}

// Sends one text frame on a new realtime socket; the close code the server answers with (0: none in 5 s).
int frameCloseCode(const QByteArray &frame, const char *vsn = "1.0.0") {
    auto &be = testsupport::TestBackend::instance();
    QWebSocket ws;
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=%2&apikey=%3")
                     .arg(be.port())
                     .arg(QLatin1String(vsn), QString::fromLatin1(be.anonKey()))));
    // A 0 from here means the socket never connected, so a case expecting a real close code fails
    // in either situation.
    if (!testsupport::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; })) return 0;
    ws.sendTextMessage(QString::fromUtf8(frame));
    if (!testsupport::waitUntil([&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 5000)) return 0;
    return int(ws.closeCode());
}

// A normal exchange on each surface: REST, storage, a realtime heartbeat.
void expectServing(const std::string &after) {
    // The label in after names the input sent just before, so a failure here shows which case
    // harmed the server.
    auto &be = testsupport::TestBackend::instance();
    EXPECT_EQ(Api::user(World::get().aliceToken).get("/t_products?select=id&limit=1").status, 200) << after;
    EXPECT_EQ(testsupport::httpRequest("GET", be.baseUrl().toUtf8() + "/storage/v1/bucket").status, 200) << after;
    QWebSocket ws;
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=1.0.0&apikey=%2")
                     .arg(be.port())
                     .arg(QString::fromLatin1(be.anonKey()))));
    // A fatal assertion leaves only this function; the caller's loop goes on with its next case.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; })) << after;
    QString reply;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString &t) { reply = t; });
    ws.sendTextMessage(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})");
    EXPECT_TRUE(testsupport::waitUntil([&] { return reply.contains("\"ok\""); })) << after;
}

// The boundary XyZ is fixed here and must match the one in the case's Content-Type header. The
// metadata part comes before the file part, and the metadata must not contain the boundary itself.
QByteArray multipartWithMetadata(const QByteArray &metadata) {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"metadata\"\r\n\r\n" + metadata +
           "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n"
           "PNG\r\n--XyZ--\r\n";
}

} // namespace

TEST(HostileInput, EveryHttpSurfaceAnswersItsOwn4xxAndKeepsServing) {
    const World &w = World::get();
    auto &be = testsupport::TestBackend::instance();
    const QByteArray base = be.baseUrl().toUtf8();
    const QByteArray deep = deepArray(kDeep);
    // Three kinds of caller: an API key alone, a key with a signed-in user's token, and no
    // credentials at all. The last shows that the storage bodies are refused as malformed even
    // without a key.
    const Headers anon = {{"apikey", be.anonKey()}, {"Content-Type", "application/json"}};
    const Headers alice = {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + w.aliceToken},
                           {"Content-Type", "application/json"}};
    const Headers none = {{"Content-Type", "application/json"}};
    // A JWT whose header is 20,000 levels deep still fits the header limit; deeper ones do not (431 below).
    const QByteArray deepToken = (R"({"alg":"HS256","x":)" + deepArray(20000) + "}")
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                                 ".e30.c2ln";
    struct Case {
        const char *surface;
        QByteArray method, url, body;
        Headers headers;
        int status;
        std::string code; // the body's "code" (REST, storage) or a piece of its "error" (realtime)
    };
    // Sizes decide which limit answers. deepSelect(10000) is 30,002 characters and reaches the
    // parser (400), while at kDeep it is 300,002 and stops at the URL limit (414). The column list
    // is wide instead of deep: 1,999 times "id," plus a last "id" makes 2,000 columns in only
    // 5,999 characters. For x-metadata, 20,000 levels are 40,000 bytes, or 53,336 in Base64, below
    // the 70,000 byte header that is refused for its size.
    const std::vector<Case> cases = {
        // JSON bodies: the deep value is followed by another key, so an ordered object would have to grow
        {"REST insert", "POST", base + "/rest/v1/t_products", R"({"meta":)" + deep + R"(,"name":"x"})", alice, 400, "PGRST102"},
        {"REST rpc (anon)", "POST", base + "/rest/v1/rpc/login_check", R"({"p_phone":)" + deep + R"(,"p_password_hash":"x"})",
         anon, 400, "PGRST102"},
        {"REST update", "PATCH", base + "/rest/v1/t_products?name=eq.none", R"({"meta":)" + deep + "}", alice, 400, "PGRST102"},
        {"storage list (no key)", "POST", base + "/storage/v1/object/list/product-images",
         R"({"prefix":)" + deep + R"(,"limit":1})", none, 400, "InvalidRequest"},
        {"storage bulk remove (no key)", "DELETE", base + "/storage/v1/object/product-images",
         R"({"prefixes":)" + deep + R"(,"x":1})", none, 400, "InvalidRequest"},
        {"storage multipart metadata (no key)", "POST", base + "/storage/v1/object/product-images/hostile.png",
         multipartWithMetadata(R"({"a":)" + deep + R"(,"b":1})"), {{"Content-Type", "multipart/form-data; boundary=XyZ"}},
         400, "InvalidRequest"},
        {"storage x-metadata (too large a header)", "POST", base + "/storage/v1/object/product-images/hostile.png", "PNG",
         {{"Content-Type", "image/png"}, {"x-metadata", deep.toBase64()}}, 400, "InvalidRequest"},
        {"storage x-metadata (deep, fits the header)", "POST", base + "/storage/v1/object/product-images/hostile.png", "PNG",
         {{"Content-Type", "image/png"}, {"x-metadata", deepArray(20000).toBase64()}}, 400, "InvalidRequest"},
        {"realtime broadcast", "POST", base + "/realtime/v1/api/broadcast", R"({"messages":)" + deep + R"(,"x":1})",
         anon, 400, "nested deeper than 64 levels"},
        {"JWT header", "GET", base + "/rest/v1/t_products", {}, {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + deepToken}},
         401, "PGRST301"},
        // query parsers: at 100,000 levels the URL limit answers first; within it the parser's own limit does
        {"select embeds", "GET", base + "/rest/v1/t_products?select=" + deepSelect(kDeep), {}, alice, 414, "PGRST414"},
        {"select embeds (fits the URL)", "GET", base + "/rest/v1/t_products?select=" + deepSelect(10000), {}, alice, 400, "PGRST100"},
        {"or groups", "GET", base + "/rest/v1/t_products?or=" + deepGroups("and", kDeep), {}, alice, 414, "PGRST414"},
        {"or groups (fits the URL)", "GET", base + "/rest/v1/t_products?or=" + deepGroups("and", 8000), {}, alice, 400, "PGRST100"},
        {"and groups", "GET", base + "/rest/v1/t_products?and=" + deepGroups("or", 8000), {}, alice, 400, "PGRST100"},
        {"not groups", "GET", base + "/rest/v1/t_products?not.and=" + deepGroups("not.or", 5000), {}, alice, 400, "PGRST100"},
        {"select list of 2,000 columns", "GET", base + "/rest/v1/t_products?select=" + QByteArray("id,").repeated(1999) + "id",
         {}, alice, 400, "PGRST100"},
        {"URL of 100 KB", "GET", base + "/rest/v1/t_products?name=eq." + QByteArray(100000, 'x'), {}, alice, 414, "PGRST414"},
        {"header of 70 KB", "GET", base + "/rest/v1/t_products", {}, Headers(alice) << qMakePair(QByteArray("x-big"), QByteArray(70000, 'x')),
         431, "PGRST431"},
        {"storage header of 70 KB", "GET", base + "/storage/v1/bucket", {}, {{"x-big", QByteArray(70000, 'x')}}, 400, "InvalidRequest"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.surface);
        const auto r = testsupport::httpRequest(c.method, c.url, c.headers, c.body);
        EXPECT_EQ(r.status, c.status) << r.body.left(300).constData();
        Json body;
        // A refusal must still carry a JSON body; an empty or plain text answer ends the test
        // here.
        ASSERT_NO_THROW(body = r.json()) << r.body.left(200).constData();
        // Only a body with "error" and no "code" is matched by a piece of its text. A body that
        // has both keys is held to the exact code.
        if (body.contains("error") && !body.contains("code")) {
            EXPECT_NE(body["error"].get<std::string>().find(c.code), std::string::npos) << body.dump();
        } else {
            EXPECT_EQ(body.value("code", ""), c.code) << body.dump();
        }
        expectServing(c.surface);
    }
    // The insert case carried name "x" after its deep value, so a count of 0 shows that the
    // refused body left no row behind.
    EXPECT_EQ(countRows("t_products", "name = 'x'"), 0);
}

TEST(HostileInput, HeaderBlocksQtWouldDropAreRefused) {
    World::get();
    // These fields add up to only 2,290 bytes, so the 431 expected for them comes from their
    // number and not from the size of the block.
    QByteArray manyFields;
    for (int i = 0; i < 150; ++i) manyFields += "x-field-" + QByteArray::number(i) + ": v\r\n";
    struct Case {
        const char *surface;
        QByteArray request;
        int status;
    };
    // Written over a raw socket so that the head arrives exactly as built here, including an
    // upgrade request that is refused before any websocket exists. The JSON filter is 60,000
    // characters long and must get past the URL limit, or the answer would be 414 instead of 400.
    const std::vector<Case> cases = {
        {"a header block of 200 KB", requestHead("/rest/v1/t_products", "x-big: " + QByteArray(200000, 'x') + "\r\n"), 431},
        {"150 header fields", requestHead("/rest/v1/t_products", manyFields), 431},
        {"a websocket upgrade with a header block of 200 KB",
         "GET /realtime/v1/websocket?vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nx-big: " +
             QByteArray(200000, 'x') + "\r\n\r\n",
         431},
        // a JSON filter 30,000 levels deep reaches PostgreSQL, whose parser runs out of stack (54001)
        {"a deep JSON filter value", requestHead("/rest/v1/t_products?meta=eq." + deepArray(30000)), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.surface);
        // rawStatus gives 0 for a dropped or silent connection, which matches no row, so closing
        // without a status line counts as a failure.
        EXPECT_EQ(rawStatus(c.request), c.status);
        expectServing(c.surface);
    }
}

TEST(HostileInput, DeepRealtimeFramesCloseTheirSocketOnly) {
    World::get();
    const QByteArray deep = deepArray(kDeep);
    struct Case {
        const char *kind;
        QByteArray frame;
        const char *vsn;
    };
    // Builds a frame in the 1.0.0 object form with the deep value under "config". Another key
    // follows it, so the parser meets more members after the nesting. Topic and event are the only
    // parts that vary, which shows that the refusal does not depend on the kind of message.
    auto v1 = [&](const char *topic, const char *event) {
        return R"({"topic":")" + QByteArray(topic) + R"(","event":")" + event + R"(","payload":{"config":)" + deep +
               R"(,"access_token":"x"},"ref":"1","join_ref":"1"})";
    };
    const std::vector<Case> cases = {
        {"heartbeat", v1("phoenix", "heartbeat"), "1.0.0"},
        {"phx_join", v1("realtime:room", "phx_join"), "1.0.0"},
        {"phx_leave", v1("realtime:room", "phx_leave"), "1.0.0"},
        {"access_token", v1("realtime:room", "access_token"), "1.0.0"},
        {"broadcast", v1("realtime:room", "broadcast"), "1.0.0"},
        {"presence", v1("realtime:room", "presence"), "1.0.0"},
        {"2.0.0 join", R"(["1","1","realtime:room","phx_join",{"config":)" + deep + R"(,"x":1}])", "2.0.0"},
        {"an object of 5,000 members", R"({"topic":"phoenix","event":"heartbeat","payload":{)" +
                                           [] {
                                               QByteArray m;
                                               // Joins the members with commas, none before the
                                               // first: "k0":1,"k1":1 and so on. This frame is wide
                                               // and hardly nested, so a depth limit alone would
                                               // not refuse it.
                                               for (int i = 0; i < 5000; ++i) m += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
                                               return m;
                                           }() + R"(},"ref":"1"})",
         "1.0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The close code must be the policy violation one. A socket left open gives 0 and fails,
        // as does a close for another reason.
        EXPECT_EQ(frameCloseCode(c.frame, c.vsn), int(QWebSocketProtocol::CloseCodePolicyViolated));
        // Opens a new realtime socket, which proves that the close stayed with the offending
        // connection.
        expectServing(c.kind);
    }
}
