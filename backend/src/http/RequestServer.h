#pragma once
// One request thread's HTTP server: it reads the requests of the connections it is handed, refuses those beyond
// the input limits, routes the others and writes their answers. The main thread's also takes websocket
// upgrades. An upgrade read elsewhere — on a request thread, or behind requests not answered yet — is passed
// on: once every earlier answer is sent, the connection and its unread bytes (the upgrade itself first) go to
// the main thread's server, which reads the upgrade again as if it had just arrived.
#include <QAbstractHttpServer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>
#include "http/Routes.h"

namespace backend::http {

// A served connection's socket.
class ClientSocket : public QTcpSocket {
    Q_OBJECT
public:
    using QTcpSocket::QTcpSocket;
    int unanswered = 0;       // requests read and not answered yet
    bool passingOn = false;   // an upgrade read here waits to go to the main thread's server
    bool keepOpenOnce = false; // the next disconnectFromHost() is ignored (Qt closes after an upgrade it did not take)
    void disconnectFromHost() override;
};

// Where a request thread gets its connections: a TCP server over a copy of the listening socket that never
// accepts by itself (so Qt sees it listening), fed with connections accepted on the main thread.
class Intake : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    // False when the listening socket cannot be copied.
    bool open(qintptr listeningSocket);
    // A connected socket to serve (owned from now on), with bytes another thread already read from it.
    void take(qintptr socket, const QByteArray &unread = {});
    // Taking a connection makes Qt accept again (it pauses at too many pending ones): pause again.
    QTcpSocket *nextPendingConnection() override;

protected:
    void incomingConnection(qintptr socket) override { take(socket); }
};

class RequestServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Where a connection with an upgrade to take goes (from any thread): the main thread's intake.
    using PassOn = std::function<void(qintptr socket, QByteArray unread)>;
    RequestServer(const Routes &routes, bool takesUpgrades, PassOn passOn, QObject *parent = nullptr);

    // Serves the connections given to the intake, which it then owns. Call from this server's thread.
    void serve(Intake *intake);
    // Stops taking connections; asks the open ones to close once their answers are sent.
    void closeConnections();
    int openConnections() const;

    static HttpRequest toRequest(const QHttpServerRequest &request);
    // The refusal of a request beyond the URL or header limits (414, 431), if any.
    static std::optional<std::pair<int, std::string>> limitRefusal(const QHttpServerRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    HttpResponse refuse(const Routes::Route *route, int status, const std::string &details) const;
    // The one way a request is answered: counted in flight until the reply is called; the answer is written at
    // once if the client is still there.
    Reply replyTo(const QHttpServerRequest &request, QTcpSocket *socket, bool head);
    // Calls the reply with the future's answer when it is ready.
    void answer(const Reply &reply, QFuture<HttpResponse> future);
    // Passes the connection on once its earlier answers are sent (called again until then).
    void passOnWhenAnswered(ClientSocket *socket);

    const Routes &m_routes;
    const bool m_takesUpgrades;
    const PassOn m_passOn;
    QHash<QTcpSocket *, HttpResponse> m_refusedUpgrades;
};

// Writes a response through a responder (status line, headers, Content-Length, body).
void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head);

} // namespace backend::http
