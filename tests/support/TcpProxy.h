#pragma once
// A loopback TCP relay in front of the test back end, so a test can cut a client's connections (websocket
// included) the way a network drop does, refuse new ones for a while, or lose the answers: the requests reach
// the back end (and are carried out), the connection drops as the answer comes back.
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QList>
#include <memory>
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
    // Loses only the answers to requests whose request line contains `requestLine` ("POST /rest/v1/suppliers",
    // "/rpc/receive_stock"): the request reaches the back end and is carried out, the connection is aborted as
    // its answer starts to come back. Other requests (reads, the realtime socket) pass. Stays until keepAnswers().
    // Qt may send a request again on its own after such a drop: count rows, not calls. With `times`, only that
    // many answers are lost, then answers pass again.
    void loseAnswersTo(QByteArray requestLine, int times = -1) {
        m_losePart = std::move(requestLine);
        m_loseLeft = times;
    }
    void keepAnswers() {
        m_losePart.clear();
        m_losingAnswers = false;
    }
    // Holds the requests whose request line contains `requestLine` ("/rpc/complete_ops_task"): they never reach
    // the back end, and their connection waits without an answer until dropAll(). An empty text holds none.
    void holdRequestsTo(QByteArray requestLine) { m_holdPart = std::move(requestLine); }
    // Connections aborted so since the start.
    int lostAnswers() const { return m_lostAnswers; }
    // Requests relayed since the start whose request line contains `part`.
    int requestsTo(const QByteArray &part) const;
    int openConnections() const;

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        // The request line of the request the client sent last on this connection.
        std::shared_ptr<QByteArray> line;
    };
    void onNewConnection();

    quint16 m_targetPort;
    QTcpServer m_server;
    bool m_refusing = false;
    bool m_losingAnswers = false;
    QByteArray m_losePart;
    QByteArray m_holdPart;
    int m_loseLeft = -1; // answers still to lose to m_losePart; -1: all
    int m_lostAnswers = 0;
    QList<QByteArray> m_requestLines;
    std::vector<Pair> m_pairs;
};

} // namespace testsupport
