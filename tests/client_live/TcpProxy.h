#pragma once
// A loopback TCP relay in front of the test back end, so a test can cut a client's connections (websocket
// included) the way a network drop does, and refuse new ones for a while.
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

namespace live {

class TcpProxy : public QObject {
public:
    explicit TcpProxy(quint16 targetPort);
    ~TcpProxy() override;

    quint16 port() const { return m_server.serverPort(); }
    QString url() const;

    // Aborts every relayed connection at once.
    void dropAll();
    // While refusing, new connections are accepted and closed at once.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    int openConnections() const;

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };
    void onNewConnection();

    quint16 m_targetPort;
    QTcpServer m_server;
    bool m_refusing = false;
    std::vector<Pair> m_pairs;
};

} // namespace live
