// A realtime socket opened on a connection that served REST requests before (clients whose fetch and websocket
// share one pool of kept-alive connections do this): it opens, joins and hears the store's changes.
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/Async.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// One TCP connection spoken by hand: HTTP requests and their answers, then an upgrade and Phoenix text frames.
class KeptAliveConnection {
public:
    // Bytes written before the connection is up wait in QTcpSocket's buffer, so a caller may
    // write() right after construction.
    KeptAliveConnection() {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, TestBackend::instance().port());
        m_heartbeat.setInterval(500); // the test back end closes sockets silent for a few seconds
        // read() starts this timer once the 101 answer is in; a frame sent earlier would land
        // among the HTTP requests. The fixed ref "hb" lets read() drop the replies.
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            sendFrame(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "hb"}});
        });
    }

    // Writes bytes as they are (requests, or several in a row).
    void write(const QByteArray &bytes) { m_socket.write(bytes); }

    // The next HTTP answer as "<status> <body>" ("" when none came).
    [[nodiscard]] QByteArray nextAnswer() {
        // A closed socket ends the wait too. The queue is looked at again afterwards, so an answer
        // that came just before the close is still handed out.
        QByteArray answer;
        if (!testsupport::waitUntil(
                [&] { return !m_answers.empty() || m_socket.state() == QAbstractSocket::UnconnectedState; }))
            return answer; // none: the caller checks the answer
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        return answer;
    }

    // Lengths up to 125 fit in the second byte; longer ones put 126 there and the size in the next
    // two bytes, high byte first. A payload of 300 bytes gives 0xFE 0x01 0x2C. There is no 64-bit
    // form here, so a payload must stay below 65536 bytes.
    void sendFrame(const Json &frame) {
        const QByteArray payload = velico::dumpJson(frame);
        QByteArray out(1, char(0x81)); // a whole text frame
        if (payload.size() < 126) {
            out += char(0x80 | payload.size());
        } else {
            out += char(0x80 | 126);
            out += char(payload.size() >> 8);
            out += char(payload.size() & 0xff);
        }
        // WebSocket requires client frames to be masked: the key goes out ahead of the payload,
        // and payload byte i is XORed with key byte i % 4, so byte 5 uses mask[1].
        const quint32 key = QRandomGenerator::global()->generate();
        const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
        out.append(mask, 4);
        for (qsizetype i = 0; i < payload.size(); ++i) out += char(payload[i] ^ mask[i % 4]);
        m_socket.write(out);
    }

    // Consumes the first received frame that matches, waiting for it.
    [[nodiscard]] std::optional<Json> next(const Pred &pred) {
        // Frames that don't match stay queued in order, so messages may arrive before the test
        // asks for them. A closed socket ends the wait with found still empty, which gives nullopt
        // without sitting out the timeout.
        std::optional<Json> found;
        if (!testsupport::waitUntil([&] {
                for (auto it = m_frames.begin(); it != m_frames.end(); ++it)
                    if (pred(*it)) {
                        found = std::move(*it);
                        m_frames.erase(it);
                        return true;
                    }
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            }))
            return std::nullopt; // none: the caller checks the frame
        return found;
    }

private:
    // TCP may cut or join messages anywhere, so whatever is incomplete stays in m_in and is parsed
    // again from its first byte on the next readyRead.
    void read() {
        m_in += m_socket.readAll();
        while (!m_upgraded) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = m_in.left(end);
            // An answer without Content-Length counts as having no body. "content-length:" is 15
            // characters long, and trimmed() also drops the '\r' left by splitting at '\n'.
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            if (m_in.size() < end + 4 + length) return;
            // "HTTP/1.1 " takes 9 characters, so the three status digits start at index 9.
            const QByteArray status = head.mid(9, 3);
            m_answers.push_back(status + " " + m_in.mid(end + 4, length));
            m_in.remove(0, end + 4 + length);
            // Ends the HTTP phase for good. Frames that came in the same chunk as the 101 are
            // still in m_in and go straight to the loop below.
            if (status == "101") {
                m_upgraded = true;
                m_heartbeat.start();
            }
        }
        // Server frames: unmasked, each whole (text, or control frames that are skipped).
        while (m_in.size() >= 2) {
            const int opcode = m_in[0] & 0x0f;
            qsizetype length = quint8(m_in[1]) & 0x7f;
            // Where the payload starts: 2 with a short length, 4 after a 16-bit one, 10 after a
            // 64-bit one.
            qsizetype at = 2;
            if (length == 126) {
                if (m_in.size() < 4) return;
                // Without the quint8 casts a byte such as 0x9C could be a negative char, and its
                // sign bits would spoil the combined length.
                length = (quint8(m_in[2]) << 8) | quint8(m_in[3]);
                at = 4;
            } else if (length == 127) {
                if (m_in.size() < 10) return;
                length = 0;
                for (int i = 2; i < 10; ++i) length = (length << 8) | quint8(m_in[i]);
                at = 10;
            }
            if (m_in.size() < at + length) return;
            if (opcode == 1) {
                Json j = velico::parseJson(m_in.mid(at, length));
                if (j.value("ref", Json()) != "hb") m_frames.push_back(std::move(j));
            }
            m_in.remove(0, at + length);
        }
    }

    QTcpSocket m_socket;
    QTimer m_heartbeat;
    QByteArray m_in;
    bool m_upgraded = false;
    std::deque<QByteArray> m_answers;
    std::deque<Json> m_frames;
};

// HTTP/1.1 keeps the connection open unless told otherwise, so no Connection header is needed.
// return=minimal asks for no row back, hence the bare "201 " the test expects.
QByteArray restRequest(const QByteArray &method, const QByteArray &target, const QByteArray &token,
                       const QByteArray &body = {}) {
    QByteArray r = method + " /rest/v1/" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                   TestBackend::instance().anonKey() + "\r\nAuthorization: Bearer " + token + "\r\n";
    if (!body.isEmpty())
        r += "Content-Type: application/json\r\nPrefer: return=minimal\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

QByteArray upgradeRequest() {
    // vsn=1.0.0 selects the Phoenix format in which a message is a JSON object with topic, event,
    // payload and ref, as sendFrame() is given.
    return "GET /realtime/v1/websocket?vsn=1.0.0&apikey=" + TestBackend::instance().anonKey() +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

} // namespace

TEST(RealtimeSharedConnection, AfterRestRequestsTheSocketJoinsAndHearsChanges) {
    const RtWorld &w = RtWorld::get();
    const QByteArray read = restRequest("GET", "rt_items?select=id&limit=1", w.aliceToken);
    const QByteArray write =
        restRequest("POST", "rt_items", w.aliceToken, velico::dumpJson(Json{{"store_id", w.s1.toStdString()}, {"name", "before"}}));
    for (const bool pipelined : {false, true}) {
        SCOPED_TRACE(pipelined ? "a write with the upgrade right behind it" : "a read and a write, then the upgrade");
        KeptAliveConnection c;
        // One write carries both requests, so the server may read the upgrade together with the
        // POST; the answers must still come in order, 201 and then 101.
        if (pipelined) {
            c.write(write + upgradeRequest());
        } else {
            c.write(read);
            ASSERT_TRUE(c.nextAnswer().startsWith("200 ["));
            c.write(write);
            ASSERT_EQ(c.nextAnswer(), "201 ");
            c.write(upgradeRequest());
        }
        if (pipelined) { ASSERT_EQ(c.nextAnswer(), "201 "); }
        ASSERT_EQ(c.nextAnswer(), "101 ");

        const std::string topic = pipelined ? "realtime:shared-b" : "realtime:shared-a";
        const Json bindings = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "rt_items"},
                                                {"filter", ("store_id=eq." + w.s1).toStdString()}}});
        c.sendFrame(Json{{"topic", topic}, {"event", "phx_join"},
                         {"payload", Json{{"config", Json{{"postgres_changes", bindings}}},
                                          {"access_token", w.aliceToken.toStdString()}}},
                         {"ref", "1"}, {"join_ref", "1"}});
        const auto joined = c.next(reply(QStringLiteral("1")));
        ASSERT_TRUE(joined);
        ASSERT_EQ((*joined)["payload"]["status"], "ok") << velico::dumpJson(*joined).constData();
        // The join reply accepts the channel, while this message reports on the database
        // subscription. The insert waits for both, as a row written earlier could be missed.
        const auto system = c.next(event(QString::fromStdString(topic), QStringLiteral("system")));
        ASSERT_TRUE(system);
        ASSERT_EQ((*system)["payload"]["status"], "ok") << velico::dumpJson(*system).constData();

        const QString id = insertItem(w.s1, QStringLiteral("after"));
        const auto inserted = c.next(change(QString::fromStdString(topic), QStringLiteral("INSERT")));
        ASSERT_TRUE(inserted);
        EXPECT_EQ((*inserted)["payload"]["data"]["record"]["id"], id.toStdString());
    }
}
