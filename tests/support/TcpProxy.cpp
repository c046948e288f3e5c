#include "support/TcpProxy.h"

#include <QHostAddress>
#include <stdexcept>

namespace testsupport {

TcpProxy::TcpProxy(quint16 targetPort) : m_targetPort(targetPort) {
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
        m_pairs.push_back(Pair{down, up});
        // Bytes the client sends before the upstream connects wait in its read buffer.
        auto relay = [](QPointer<QTcpSocket> from, QPointer<QTcpSocket> to) {
            if (from && to && to->state() == QAbstractSocket::ConnectedState) to->write(from->readAll());
        };
        QTcpSocket *upstream = up.data();
        connect(client, &QTcpSocket::readyRead, this, [=] { relay(down, up); });
        connect(upstream, &QTcpSocket::readyRead, this, [=, this] {
            if (!m_losingAnswers) return relay(up, down);
            ++m_lostAnswers;
            if (down) down->abort();
            if (up) up->abort();
        });
        connect(upstream, &QTcpSocket::connected, this, [=] { relay(down, up); });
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

int TcpProxy::openConnections() const {
    int n = 0;
    for (const auto &p : m_pairs)
        if (p.client && p.client->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

} // namespace testsupport
