#pragma once
// The HTTP side: routes requests by path prefix to service handlers that answer later (from worker threads),
// writes their responses from the server's thread, and hands websocket upgrades on one path to a listener.
#include <QAbstractHttpServer>
#include <QFuture>
#include <QHash>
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
    // The answer to a body above a route's limit (body size, limit); the default is REST's 413 PGRST413.
    using TooLarge = std::function<HttpResponse(qint64, qint64)>;

    explicit Server(QObject *parent = nullptr);

    // Requests whose path is `prefix` or starts with `prefix` + "/" go to the handler (longest prefix wins).
    void route(const QString &prefix, Handler handler, qint64 maxBodyBytes = 0, TooLarge tooLarge = {});
    void setWebSocketPath(const QString &path, UpgradeCheck check);
    // Bodies above this size are answered 413 without reaching a handler (0 = the default of 10 MiB).
    void setMaxBodyBytes(qint64 bytes) { m_maxBody = bytes; }

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port or 0 on failure.
    quint16 listenLocal(quint16 port);

    static HttpRequest toRequest(const QHttpServerRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString prefix;
        Handler handler;
        qint64 maxBody;
        TooLarge tooLarge;
    };
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, QFuture<HttpResponse> future, bool head);

    QList<Route> m_routes;
    QString m_wsPath;
    UpgradeCheck m_wsCheck;
    QHash<QTcpSocket *, HttpResponse> m_refusedUpgrades;
    qint64 m_maxBody = 10 * 1024 * 1024;
};

// Writes a response through a responder (status line, headers, Content-Length, body).
void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head);

} // namespace backend::http
