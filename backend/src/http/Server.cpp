#include "http/Server.h"

#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFuture>
#include "http/ApiError.h"

namespace backend::http {

namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

bool underPrefix(const QString &path, const QString &prefix) {
    return path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == '/');
}

} // namespace

Server::Server(QObject *parent) : QAbstractHttpServer(parent) {}

void Server::route(const QString &prefix, Handler handler, qint64 maxBodyBytes, TooLarge tooLarge) {
    m_routes.append({prefix, std::move(handler), maxBodyBytes, std::move(tooLarge)});
    std::sort(m_routes.begin(), m_routes.end(),
              [](const Route &a, const Route &b) { return a.prefix.size() > b.prefix.size(); });
}

void Server::setWebSocketPath(const QString &path, UpgradeCheck check) {
    m_wsPath = path;
    m_wsCheck = std::move(check);
}

quint16 Server::listenLocal(quint16 port) { return listen(QHostAddress::LocalHost, port); }

HttpRequest Server::toRequest(const QHttpServerRequest &request) {
    HttpRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path(QUrl::FullyDecoded);
    r.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (const auto &h : request.headers()) r.headers.append({h.first.toLower(), h.second});
    r.body = request.body();
    return r;
}

bool Server::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpRequest req = toRequest(request);

    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Returning true without a response lets the websocket server take the socket; false ends in
        // missingHandler, which writes the refusal.
        if (!m_wsCheck || req.path != m_wsPath) return false;
        std::optional<HttpResponse> refusal;
        try {
            refusal = m_wsCheck(req);
        } catch (const ApiError &e) {
            refusal = e.toResponse();
        }
        if (!refusal) return true;
        m_refusedUpgrades.insert(socket, *refusal);
        return false;
    }

    const bool head = req.method == "HEAD";
    for (const Route &r : m_routes) {
        if (!underPrefix(req.path, r.prefix)) continue;
        const qint64 limit = r.maxBody > 0 ? r.maxBody : m_maxBody;
        if (req.body.size() > limit) {
            if (r.tooLarge) {
                answer(request, socket, QtFuture::makeReadyFuture(r.tooLarge(req.body.size(), limit)), head);
                return true;
            }
            const auto err = ApiError::rest(413, "PGRST413", "Payload Too Large",
                                            "The request body has " + std::to_string(req.body.size()) +
                                                " bytes; at most " + std::to_string(limit) + " are accepted.");
            answer(request, socket, QtFuture::makeReadyFuture(err.toResponse()), head);
            return true;
        }
        req.subPath = req.path.mid(r.prefix.size());
        QFuture<HttpResponse> future;
        try {
            future = r.handler(std::move(req));
        } catch (const ApiError &e) {
            future = QtFuture::makeReadyFuture(e.toResponse());
        } catch (const std::exception &e) {
            future = QtFuture::makeReadyFuture(ApiError::rest(500, "PGRST000", e.what()).toResponse());
        }
        answer(request, socket, std::move(future), head);
        return true;
    }
    const auto err = ApiError::rest(404, "PGRST125", "Invalid path specified in request URL");
    answer(request, socket, QtFuture::makeReadyFuture(err.toResponse()), head);
    return true;
}

void Server::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpResponse r = m_refusedUpgrades.take(socket);
    if (r.body.isEmpty() && r.status == 200)
        r = ApiError::rest(404, "PGRST125", "Invalid path specified in request URL").toResponse();
    auto responder = makeResponder(request, socket);
    writeResponse(responder, r, false);
}

void Server::answer(const QHttpServerRequest &request, QTcpSocket *socket, QFuture<HttpResponse> future, bool head) {
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> alive(socket);
    auto deliver = [responder, alive, head](const QFuture<HttpResponse> &f) {
        HttpResponse r;
        try {
            r = f.result();
        } catch (const std::exception &e) {
            r = ApiError::rest(500, "PGRST000", e.what()).toResponse();
        } catch (...) {
            r = ApiError::rest(500, "PGRST000", "internal error").toResponse();
        }
        // A client that hung up meanwhile gets nothing; its socket is gone.
        if (alive && alive->state() == QAbstractSocket::ConnectedState) writeResponse(*responder, r, head);
    };
    if (future.isFinished()) {
        deliver(future);
        return;
    }
    auto *watcher = new QFutureWatcher<HttpResponse>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, deliver] {
        deliver(watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto &h : response.headers) responder.writeHeader(h.first, h.second);
    // A HEAD answer announces the length the GET body would have, without sending it.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(head ? QByteArray() : response.body);
}

} // namespace backend::http
