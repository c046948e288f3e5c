// Websocket upgrades on the realtime path open whatever their timing: many at once while REST clients read,
// upgrades whose request arrives in pieces, slowly, or with a large header block, and upgrades on connections
// that served REST requests before. Requests that are not upgrades keep their answers; header blocks beyond the
// limits, or never finished, get their refusal.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include "World.h"
#include "support/Async.h"

using namespace world;

namespace {

QByteArray upgradeRequest(const QByteArray &extraHeaders = {}) {
    return "GET /realtime/v1/websocket?vsn=1.0.0&apikey=" + testsupport::TestBackend::instance().anonKey() +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           extraHeaders + "\r\n";
}

// `a` + 1 from the database, on a connection that stays open or not.
QByteArray addRequest(int a, bool keepAlive, const QByteArray &extraHeaders = {}) {
    return "GET /rest/v1/rpc/t_add?a=" + QByteArray::number(a) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + testsupport::TestBackend::instance().anonKey() + "\r\n" +
           (keepAlive ? "" : "Connection: close\r\n") + extraHeaders + "\r\n";
}

// `a` + 1 from the database by POST.
QByteArray postAddRequest(int a) {
    const QByteArray body = "{\"a\":" + QByteArray::number(a) + "}";
    return "POST /rest/v1/rpc/t_add HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
           testsupport::TestBackend::instance().anonKey() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

// Header fields of about `bytes` bytes in all, in lines of at most 4,000 bytes.
QByteArray padding(int bytes) {
    QByteArray fields;
    for (int i = 0; fields.size() < bytes; ++i)
        fields += "x-pad-" + QByteArray::number(i) + ": " +
                  QByteArray(std::min(4000, bytes - int(fields.size())), 'p') + "\r\n";
    return fields;
}

// The first answer's status and body once complete (status 0 until then).
struct Answer {
    int status = 0;
    QByteArray body;
    qsizetype size = 0; // bytes of the answer, with its header block
};

Answer parseAnswer(const QByteArray &data, bool bodyless) {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0 || !data.startsWith("HTTP/1.1 ")) return {};
    qsizetype length = 0;
    for (const QByteArray &line : data.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    if (bodyless) length = 0;
    if (data.size() < end + 4 + length) return {};
    return {data.mid(9, 3).toInt(), data.mid(end + 4, length), end + 4 + length};
}

// A raw connection that writes its request `piece` bytes at a time, `paceMs` apart, and keeps what comes back.
class RawClient {
public:
    RawClient(QByteArray request, int piece, int paceMs)
        : m_request(std::move(request)), m_piece(piece), m_paceMs(paceMs) {
        m_pace.setSingleShot(true);
        QObject::connect(&m_pace, &QTimer::timeout, &m_life, [this] { sendNext(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_life, [this] {
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); // each piece its own segment
            sendNext();
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_life, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, testsupport::TestBackend::instance().port());
    }
    // Status of the answer (0 while there is none); an upgrade's answer has no body.
    int status() const { return parseAnswer(m_received, m_received.startsWith("HTTP/1.1 101")).status; }
    bool done() const { return status() != 0 || m_socket.state() == QAbstractSocket::UnconnectedState; }
    QByteArray body() const { return parseAnswer(m_received, false).body; }
    QByteArray received() const { return m_received; }

private:
    void sendNext() {
        m_socket.write(m_request.mid(m_sent, m_piece));
        m_socket.flush();
        m_sent += m_piece;
        if (m_sent < m_request.size()) m_pace.start(m_paceMs);
    }

    QTcpSocket m_socket;
    QTimer m_pace;
    QByteArray m_request;
    QByteArray m_received;
    qsizetype m_sent = 0;
    const int m_piece;
    const int m_paceMs;
    QObject m_life; // context of every connection: goes first, so nothing runs into a half-destroyed client
};

// Reads `t_add` over and over until stopped, on one connection or a new one per request; counts the answers
// and keeps the wrong ones.
class RestReader {
public:
    explicit RestReader(int first, bool keepAlive) : m_next(first), m_keepAlive(keepAlive) { send(); }
    void stop() { m_stopping = true; }
    bool idle() const { return m_stopping && !m_socket; }
    int answered() const { return m_answered; }
    const QStringList &wrong() const { return m_wrong; }

private:
    void send() {
        if (m_stopping) {
            if (m_socket) m_socket->disconnect();
            m_socket.reset();
            return;
        }
        if (!m_socket) {
            m_socket = std::make_unique<QTcpSocket>();
            m_received.clear();
            QObject::connect(m_socket.get(), &QTcpSocket::readyRead, &m_life, [this] { read(); });
            QObject::connect(m_socket.get(), &QTcpSocket::disconnected, &m_life, [this] {
                // Only a reader that closes its connection after each answer expects this (its answer is in).
                if (parseAnswer(m_received, false).status == 0) {
                    m_wrong << QStringLiteral("a=%1: connection closed after '%2'")
                                   .arg(m_next)
                                   .arg(QString::fromLatin1(m_received.left(200)));
                    QTimer::singleShot(0, &m_life, [this] {
                        m_socket.reset();
                        send();
                    });
                }
            });
            m_socket->connectToHost(QHostAddress::LocalHost, testsupport::TestBackend::instance().port());
        }
        m_socket->write(addRequest(m_next, m_keepAlive));
    }
    void read() {
        m_received += m_socket->readAll();
        const Answer a = parseAnswer(m_received, false);
        if (a.status == 0) return;
        if (a.status != 200 || a.body != QByteArray::number(m_next + 1))
            m_wrong << QStringLiteral("a=%1: %2 %3").arg(m_next).arg(a.status).arg(QString::fromUtf8(a.body.left(200)));
        ++m_answered;
        ++m_next;
        m_received.remove(0, a.size);
        if (!m_keepAlive) {
            m_socket->disconnect();
            m_socket.release()->deleteLater();
        }
        QTimer::singleShot(0, &m_life, [this] { send(); });
    }

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    int m_next;
    const bool m_keepAlive;
    bool m_stopping = false;
    int m_answered = 0;
    QStringList m_wrong;
    // Context of every queued call and connection: destroyed first, it cancels what the reader left queued.
    QObject m_life;
};

// One kept-alive connection that sends its writes in turn, each once the answers to the one before are in, and
// keeps the answers in order (a 101 is the last: websocket frames follow it).
class SharedConnection {
public:
    struct Write {
        QByteArray bytes;
        int answers; // how many it gets
    };
    explicit SharedConnection(std::vector<Write> writes) : m_writes(std::move(writes)) {
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_life, [this] { sendNext(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_life, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, testsupport::TestBackend::instance().port());
    }
    bool done() const {
        return (m_expected == int(m_answers.size()) && m_next == m_writes.size()) ||
               (!m_answers.empty() && m_answers.back().status == 101) ||
               m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    const std::vector<Answer> &answers() const { return m_answers; }
    // The statuses and bodies, for messages.
    QByteArray transcript() const {
        QByteArray t;
        for (const Answer &a : m_answers) t += QByteArray::number(a.status) + " " + a.body.left(200) + "; ";
        return t + "then " + m_received.left(200);
    }

private:
    void sendNext() {
        m_expected += m_writes[m_next].answers;
        m_socket.write(m_writes[m_next++].bytes);
    }
    void read() {
        m_received += m_socket.readAll();
        while (m_answers.empty() || m_answers.back().status != 101) {
            const Answer a = parseAnswer(m_received, m_received.startsWith("HTTP/1.1 101"));
            if (a.status == 0) return;
            m_answers.push_back(a);
            m_received.remove(0, a.size);
            if (int(m_answers.size()) == m_expected && m_next < m_writes.size()) sendNext();
        }
    }

    QTcpSocket m_socket;
    std::vector<Write> m_writes;
    size_t m_next = 0;
    int m_expected = 0;
    QByteArray m_received;
    std::vector<Answer> m_answers;
    QObject m_life; // context of every connection: goes first
};

} // namespace

TEST(Upgrade, OnAConnectionThatServedRequestsTheUpgradeIsTakenOrRefusedAsOnItsOwn) {
    World::get();
    struct Case {
        const char *what;
        std::vector<SharedConnection::Write> writes;
        QByteArrayList answers; // status, and the body of a read
    };
    const QByteArray upgrade = upgradeRequest();
    const std::vector<Case> cases = {
        {"a read, then an upgrade", {{addRequest(1, true), 1}, {upgrade, 1}}, {"200 2", "101"}},
        {"a call by POST, then an upgrade", {{postAddRequest(2), 1}, {upgrade, 1}}, {"200 3", "101"}},
        {"reads and a call, then an upgrade with 40 KB of headers",
         {{addRequest(3, true), 1}, {postAddRequest(4), 1}, {addRequest(5, true), 1}, {upgradeRequest(padding(40000)), 1}},
         {"200 4", "200 5", "200 6", "101"}},
        // The upgrade waits for the answer before it.
        {"a call and an upgrade in one write", {{postAddRequest(6) + upgrade, 2}}, {"200 7", "101"}},
        {"a read, then an upgrade with a wrong key",
         {{addRequest(8, true), 1}, {QByteArray(upgrade).replace("apikey=", "apikey=x"), 1}},
         {"200 9", "401"}},
        {"a read, then an upgrade with 70 KB of headers",
         {{addRequest(9, true), 1}, {upgradeRequest(padding(70000)), 1}},
         {"200 10", "431"}},
        {"a read, then an upgrade on another path",
         {{addRequest(10, true), 1}, {QByteArray(upgrade).replace("/realtime/v1/websocket", "/realtime/v1/other"), 1}},
         {"200 11", "404"}},
    };
    std::vector<std::unique_ptr<SharedConnection>> connections;
    for (const Case &c : cases) connections.push_back(std::make_unique<SharedConnection>(c.writes));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(connections.begin(), connections.end(), [](const auto &c) { return c->done(); }); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        QByteArrayList got;
        for (const Answer &a : connections[i]->answers())
            got << QByteArray::number(a.status) + (a.status == 200 ? " " + a.body : QByteArray());
        EXPECT_EQ(got, cases[i].answers) << cases[i].what << ": " << connections[i]->transcript().constData();
    }
}

TEST(Upgrade, BurstsOfUpgradesAllOpenWhileRestClientsRead) {
    World::get();
    constexpr int kBursts = 10;
    constexpr int kPerBurst = 40;
    // Half keep their connection, half open one per request (each a new connection to sort).
    std::vector<std::unique_ptr<RestReader>> readers;
    for (int i = 0; i < 16; ++i) readers.push_back(std::make_unique<RestReader>(i * 100000, i % 2 == 0));

    const QByteArray request = upgradeRequest();
    const QByteArray large = upgradeRequest(padding(12000));
    std::vector<std::unique_ptr<RawClient>> upgrades;
    for (int b = 0; b < kBursts; ++b) {
        // Most in one write; every fourth in pieces as fast as they go (16 bytes, 1,000 of a large one); every
        // tenth with 12 KB of headers (a large token or cookie).
        for (int i = 0; i < kPerBurst; ++i) {
            const QByteArray &r = i % 10 == 9 ? large : request;
            const int piece = i % 4 != 3 ? int(r.size()) : r.size() > 1000 ? 1000 : 16;
            upgrades.push_back(std::make_unique<RawClient>(r, piece, 0));
        }
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return std::all_of(upgrades.begin(), upgrades.end(), [](const auto &u) { return u->done(); });
        })) << "burst "
            << b;
    }
    for (auto &r : readers) r->stop();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(readers.begin(), readers.end(), [](const auto &r) { return r->idle(); }); }));

    QByteArrayList refused;
    for (const auto &u : upgrades)
        if (u->status() != 101) refused << u->received().left(300);
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " of " << upgrades.size()
                                   << " refused, the first: " << refused.value(0).constData();
    for (const auto &r : readers) {
        EXPECT_GT(r->answered(), 0);
        EXPECT_TRUE(r->wrong().isEmpty()) << r->wrong().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Upgrade, BurstsOfUpgradesOnConnectionsThatServedRequestsAllOpen) {
    World::get();
    constexpr int kBursts = 5;
    constexpr int kPerBurst = 40;
    std::vector<std::unique_ptr<RestReader>> readers;
    for (int i = 0; i < 16; ++i) readers.push_back(std::make_unique<RestReader>(i * 100000, true));

    const QByteArray request = upgradeRequest();
    const QByteArray large = upgradeRequest(padding(12000));
    std::vector<std::unique_ptr<SharedConnection>> connections;
    std::vector<QByteArrayList> expected;
    for (int b = 0; b < kBursts; ++b) {
        // A read, a call and a read, or a read with the upgrade right behind it; every tenth upgrade with 12 KB
        // of headers.
        for (int i = 0; i < kPerBurst; ++i) {
            const int a = 5000000 + (b * kPerBurst + i) * 10;
            const QByteArray &up = i % 10 == 9 ? large : request;
            std::vector<SharedConnection::Write> writes;
            QByteArrayList answers;
            switch (i % 3) {
            case 0:
                writes = {{addRequest(a, true), 1}, {up, 1}};
                answers = {"200 " + QByteArray::number(a + 1)};
                break;
            case 1:
                writes = {{addRequest(a, true), 1}, {postAddRequest(a + 1), 1}, {addRequest(a + 2, true), 1}, {up, 1}};
                answers = {"200 " + QByteArray::number(a + 1), "200 " + QByteArray::number(a + 2),
                           "200 " + QByteArray::number(a + 3)};
                break;
            default:
                writes = {{addRequest(a, true) + up, 2}};
                answers = {"200 " + QByteArray::number(a + 1)};
            }
            connections.push_back(std::make_unique<SharedConnection>(std::move(writes)));
            expected.push_back(answers << "101");
        }
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return std::all_of(connections.begin(), connections.end(), [](const auto &c) { return c->done(); });
        })) << "burst "
            << b;
    }
    for (auto &r : readers) r->stop();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(readers.begin(), readers.end(), [](const auto &r) { return r->idle(); }); }));

    QByteArrayList wrong;
    for (size_t i = 0; i < connections.size(); ++i) {
        QByteArrayList got;
        for (const Answer &a : connections[i]->answers())
            got << QByteArray::number(a.status) + (a.status == 200 ? " " + a.body : QByteArray());
        if (got != expected[i]) wrong << connections[i]->transcript();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << connections.size()
                                 << " connections wrong, the first: " << wrong.value(0).constData();
    for (const auto &r : readers) {
        EXPECT_GT(r->answered(), 0);
        EXPECT_TRUE(r->wrong().isEmpty()) << r->wrong().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Upgrade, RequestsInPiecesOrWithLargeHeaderBlocksReachTheirServer) {
    World::get();
    struct Case {
        const char *what;
        QByteArray request;
        int piece;
        int paceMs;
        int status;
        QByteArray body;
    };
    const QByteArray upgrade = upgradeRequest();
    const std::vector<Case> cases = {
        {"upgrade, one byte at a time", upgrade, 1, 0, 101, {}},
        {"upgrade, sixteen bytes at a time, slowly", upgrade, 16, 12, 101, {}},
        {"upgrade, its last byte late", upgrade, int(upgrade.size()) - 1, 300, 101, {}},
        {"upgrade with 12 KB of headers", upgradeRequest(padding(12000)), 1 << 20, 0, 101, {}},
        {"upgrade with 40 KB of headers, 1,000 bytes at a time", upgradeRequest(padding(40000)), 1000, 1, 101, {}},
        {"upgrade with 60 KB of headers", upgradeRequest(padding(60000)), 1 << 20, 0, 101, {}},
        {"REST read, one byte at a time", addRequest(41, false), 1, 0, 200, "42"},
        {"REST read with 60 KB of headers", addRequest(42, false, padding(60000)), 1 << 20, 0, 200, "43"},
        {"REST read, lines ending in LF alone", QByteArray(addRequest(43, false)).replace("\r\n", "\n"), 1 << 20, 0,
         200, "44"},
        {"upgrade with 70 KB of headers", upgradeRequest(padding(70000)), 1 << 20, 0, 431, {}},
        {"upgrade with 70 KB of headers, 1,000 bytes at a time", upgradeRequest(padding(70000)), 1000, 1, 431, {}},
        {"Upgrade without Connection: Upgrade",
         QByteArray(upgrade).replace("Connection: Upgrade\r\n", ""),
         1 << 20,
         0,
         404,
         {}},
        {"a header block that never ends",
         "GET /realtime/v1/websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n",
         1 << 20,
         0,
         408,
         {}},
        // Closed without an answer: a client that opened it ahead would take a 408 for its next request's answer.
        {"a client that sends nothing", {}, 1 << 20, 0, 0, {}},
    };
    // All at once: the slowest sets the time.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const Case &c : cases) clients.push_back(std::make_unique<RawClient>(c.request, c.piece, c.paceMs));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return c->done(); }); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(clients[i]->status(), cases[i].status) << clients[i]->received().left(300).constData();
        if (!cases[i].body.isEmpty()) {
            EXPECT_EQ(clients[i]->body(), cases[i].body);
        }
    }
}
