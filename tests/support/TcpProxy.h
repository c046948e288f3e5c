#pragma once
// A loopback TCP relay in front of the test back end, so a test can cut a client's connections (websocket
// included) the way a network drop does, refuse new ones for a while, or lose the answers: the requests reach
// the back end (and are carried out), the connection drops as the answer comes back.
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

namespace testsupport {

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
    // While losing answers, a connection whose answer starts to come back is aborted instead.
    void setLosingAnswers(bool losing) { m_losingAnswers = losing; }
    // Connections aborted so since the start.
    int lostAnswers() const { return m_lostAnswers; }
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
    bool m_losingAnswers = false;
    int m_lostAnswers = 0;
    std::vector<Pair> m_pairs;
};

} // namespace testsupport
