#pragma once
// A network thermal printer played by a listener on a loopback address: records the bytes of every connection
// until the client closes it.
//
//   testsupport::LoopbackPrinter printer("127.31.0.9");
//   service.port = printer.port();
//   ASSERT_TRUE(printer.closed(2));   // two connections ended
#include "support/Async.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace testsupport {

class LoopbackPrinter : public QObject {
public:
    explicit LoopbackPrinter(const QString &address, quint16 port = 0) {
        server.listen(QHostAddress(address), port);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                const qsizetype index = received.size();
                received << QByteArray();
                open << true;
                connect(s, &QTcpSocket::readyRead, this, [this, s, index] { received[index] += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s, index] {
                    received[index] += s->readAll();
                    open[index] = false;
                    s->deleteLater();
                });
            }
        });
    }
    // A connection still open closes as the server deletes it, after `received` and `open` are gone: it no longer
    // reports to this printer.
    ~LoopbackPrinter() override {
        for (QTcpSocket *s : server.findChildren<QTcpSocket *>()) s->disconnect(this);
    }
    quint16 port() const { return server.serverPort(); }
    // Waits until `n` connections have been closed by the client.
    [[nodiscard]] bool closed(int n, int timeoutMs = 30000) {
        return waitUntil([&] { return received.size() >= n && std::count(open.begin(), open.end(), false) >= n; },
                         timeoutMs);
    }

    QTcpServer server;
    QList<QByteArray> received;
    QList<bool> open;
};

} // namespace testsupport
