/*
 * Pairs each accepted client socket with a new socket to the back end and copies bytes both ways
 * through signal handlers. The request line last seen on a connection is kept with its pair, and
 * the rules for holding requests and losing answers are matched against it. The rules are read
 * when data arrives, so a change also affects connections already open.
 */
#include "support/TcpProxy.h"

#include <QHostAddress>
#include <stdexcept>

namespace testsupport {

TcpProxy::TcpProxy(quint16 targetPort) : m_targetPort(targetPort) {
    // Port 0 lets the system choose a free one, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("proxy cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, &TcpProxy::onNewConnection);
}

TcpProxy::~TcpProxy() { dropAll(); }

QString TcpProxy::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void TcpProxy::onNewConnection() {
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        if (m_refusing) {
            client->abort();
            client->deleteLater();
            continue;
        }
        QPointer<QTcpSocket> up = new QTcpSocket(this);
        QPointer<QTcpSocket> down = client;
        client->setParent(this);
        // The handlers copy this pointer, so the line noted for a request is the one its answer is
        // checked against.
        auto line = std::make_shared<QByteArray>();
        m_pairs.push_back(Pair{down, up, line});
        // Bytes the client sends before the upstream connects wait in its read buffer.
        auto relay = [](QPointer<QTcpSocket> from, QPointer<QTcpSocket> to) {
            if (from && to && to->state() == QAbstractSocket::ConnectedState) to->write(from->readAll());
        };
        // The client's bytes go on, unless they belong to a held request (then they are dropped unanswered).
        auto relayRequest = [=, this] {
            if (down && !m_holdPart.isEmpty() && line->contains(m_holdPart)) {
                down->readAll();
                return;
            }
            relay(down, up);
        };
        QTcpSocket *upstream = up.data();
        // A chunk that starts with an upper-case method, a space and "/" starts a request (Qt's client sends one
        // request at a time per connection; websocket frames from a client are masked binary).
        auto noteRequest = [=, this] {
            // Peeking leaves the bytes for the relay that follows. "GET /x" has its space at 3 and
            // "/" at 4, so it passes; the range 3 to 7 spans GET to OPTIONS. A chunk that fails
            // the test, such as the rest of a body, leaves the noted line as it was.
            if (!down) return;
            const QByteArray head = down->peek(2048);
            const int space = head.indexOf(' ');
            if (space < 3 || space > 7 || head.size() <= space + 1 || head.at(space + 1) != '/') return;
            for (int i = 0; i < space; ++i)
                if (head.at(i) < 'A' || head.at(i) > 'Z') return;
            const int end = head.indexOf("\r\n");
            *line = end < 0 ? head : head.left(end);
            m_requestLines << *line;
        };
        connect(client, &QTcpSocket::readyRead, this, [=] {
            // Before the upstream connects, the bytes stay buffered and the connected handler
            // notes them; noting them here too would count the request twice.
            if (up && up->state() == QAbstractSocket::ConnectedState) noteRequest();
            relayRequest();
        });
        connect(upstream, &QTcpSocket::readyRead, this, [=, this] {
            const bool byLine = !m_losePart.isEmpty() && line->contains(m_losePart);
            if (!m_losingAnswers && !byLine) return relay(up, down);
            // With `times` 1 the first lost answer brings the count to 0 and clears the rule, so
            // the next one passes. A count of -1 is not above 0 and leaves the rule standing.
            if (byLine && m_loseLeft > 0 && --m_loseLeft == 0) m_losePart.clear();
            ++m_lostAnswers;
            if (down) down->abort();
            if (up) up->abort();
        });
        connect(upstream, &QTcpSocket::connected, this, [=] {
            noteRequest();
            relayRequest();
        });
        // disconnectFromHost() sends what is still waiting to be written before it closes, so the
        // end of an answer is not cut off. The error signal is needed as well, since a connect
        // that fails emits no disconnected().
        auto closeBoth = [=] {
            if (down && down->state() != QAbstractSocket::UnconnectedState) down->disconnectFromHost();
            if (up && up->state() != QAbstractSocket::UnconnectedState) up->disconnectFromHost();
        };
        connect(client, &QTcpSocket::disconnected, this, closeBoth);
        connect(upstream, &QTcpSocket::disconnected, this, closeBoth);
        connect(upstream, &QTcpSocket::errorOccurred, this, closeBoth);
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void TcpProxy::dropAll() {
    // abort() can run closeBoth at once, which touches the two sockets but not m_pairs, so the
    // loop stays valid.
    for (auto &p : m_pairs) {
        if (p.client) {
            p.client->abort();
            p.client->deleteLater();
        }
        if (p.upstream) {
            p.upstream->abort();
            p.upstream->deleteLater();
        }
    }
    m_pairs.clear();
}

int TcpProxy::requestsTo(const QByteArray &part) const {
    int n = 0;
    for (const QByteArray &line : m_requestLines)
        if (line.contains(part)) ++n;
    return n;
}

// Pairs whose connection ended stay in the list until dropAll(), hence the check of the state.
int TcpProxy::openConnections() const {
    int n = 0;
    for (const auto &p : m_pairs)
        if (p.client && p.client->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

} // namespace testsupport
