#pragma once
// The HTTP side: routes requests by path prefix to service handlers that answer later (from worker threads),
// writes their responses from the server's thread, and hands websocket upgrades on one path to a listener.
// URLs, header blocks and bodies beyond the input limits are refused before any handler sees them. A stop
// drains: no new connections, every request already received is answered, then the connections close.
#include <QAbstractHttpServer>
#include <QFuture>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <functional>
#include <optional>
#include "http/HttpTypes.h"

class QTcpSocket;

namespace backend::http {

class Server : public QAbstractHttpServer {
    Q_OBJECT
public:
    // A handler gets the request (with `subPath` below its prefix) and answers through a future.
    using Handler = std::function<QFuture<HttpResponse>(HttpRequest)>;
    // Decides a websocket upgrade: nullopt takes the socket (see newWebSocketConnection), a response refuses it.
    using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest &)>;
    // A route's answer to a request refused before its handler (413 body, 414 URL, 431 headers), in the route's
    // protocol; the default is REST's body with code "PGRST<status>".
    using Refusal = std::function<HttpResponse(int status, const std::string &details)>;

    explicit Server(QObject *parent = nullptr);

    // Requests whose path is `prefix` or starts with `prefix` + "/" go to the handler (longest prefix wins).
    void route(const QString &prefix, Handler handler, qint64 maxBodyBytes = 0, Refusal refusal = {});
    void setWebSocketPath(const QString &path, UpgradeCheck check);
    // Bodies above this size are answered 413 without reaching a handler (0 = the default of 10 MiB).
    void setMaxBodyBytes(qint64 bytes) { m_maxBody = bytes; }
    // Peers whose X-Forwarded-For is believed (see ClientAddress.h); none by default.
    void setTrustedProxies(QList<QHostAddress> proxies) { m_trustedProxies = std::move(proxies); }

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port or 0 on failure.
    quint16 listenLocal(quint16 port);

    // Stops taking connections, waits (at most `timeoutMs`) until every request received has been answered,
    // closes the connections once their answers are sent, then calls `done`.
    void drain(int timeoutMs, std::function<void()> done);
    int requestsInFlight() const { return m_inFlight; }

    static HttpRequest toRequest(const QHttpServerRequest &request);
    // The refusal of a request beyond the URL or header limits (414, 431), if any.
    static std::optional<std::pair<int, std::string>> limitRefusal(const QHttpServerRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString prefix;
        Handler handler;
        qint64 maxBody;
        Refusal refusal;
    };
    const Route *routeFor(const QString &path) const;
    HttpResponse refuse(const Route *route, int status, const std::string &details) const;
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, QFuture<HttpResponse> future, bool head);
    void closeConnections(int timeoutMs, std::function<void()> done);

    QList<Route> m_routes;
    QString m_wsPath;
    UpgradeCheck m_wsCheck;
    QHash<QTcpSocket *, HttpResponse> m_refusedUpgrades;
    qint64 m_maxBody = 10 * 1024 * 1024;
    QList<QHostAddress> m_trustedProxies;
    int m_inFlight = 0;
};

// Writes a response through a responder (status line, headers, Content-Length, body).
void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head);

} // namespace backend::http
