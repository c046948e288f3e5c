#pragma once
// One request thread's HTTP server: it reads the requests of the connections it is handed, refuses those beyond
// the input limits, routes the others and writes their answers. The main thread's also takes websocket
// upgrades; the others refuse one (a connection that starts with an upgrade is handed to the main thread).
#include <QAbstractHttpServer>
#include <QHash>
#include <QTcpServer>
#include <optional>
#include "http/Routes.h"

class QTcpSocket;

namespace backend::http {

// Where a request thread gets its connections: a TCP server over a copy of the listening socket that never
// accepts by itself (so Qt sees it listening), fed with connections accepted on the main thread.
class Intake : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    // False when the listening socket cannot be copied.
    bool open(qintptr listeningSocket);
    // A connected socket to serve (owned from now on).
    void take(qintptr socket);
    // Taking a connection makes Qt accept again (it pauses at too many pending ones): pause again.
    QTcpSocket *nextPendingConnection() override;
};

class RequestServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    RequestServer(const Routes &routes, bool takesUpgrades, QObject *parent = nullptr);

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

    const Routes &m_routes;
    const bool m_takesUpgrades;
    QHash<QTcpSocket *, HttpResponse> m_refusedUpgrades;
};

// Writes a response through a responder (status line, headers, Content-Length, body).
void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head);

} // namespace backend::http
