#include "http/Server.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QFuture>
#include "http/ApiError.h"
#include "http/ClientAddress.h"
#include "http/InputLimits.h"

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

std::string titleOf(int status) {
    switch (status) {
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    default: return "Bad Request";
    }
}

// What a failure inside the server tells the client: nothing of its own text, which is logged instead.
HttpResponse internalError(const char *what) {
    qWarning().noquote() << "[Backend] request failed:" << what;
    return ApiError::rest(500, "PGRST000", "Internal server error").toResponse();
}

} // namespace

Server::Server(QObject *parent) : QAbstractHttpServer(parent) {}

void Server::route(const QString &prefix, Handler handler, qint64 maxBodyBytes, Refusal refusal) {
    m_routes.append({prefix, std::move(handler), maxBodyBytes, std::move(refusal)});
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

std::optional<std::pair<int, std::string>> Server::limitRefusal(const QHttpServerRequest &request) {
    const InputLimits &limits = inputLimits();
    const auto headers = request.headers();
    // Qt hands over a request without any header when its header block was beyond what it reads (about
    // 100 KB, or more than 100 fields); every client sends at least Host.
    if (headers.isEmpty())
        return std::make_pair(431, std::string("The header block is missing, larger than the server reads or has "
                                               "more than 100 fields."));
    qint64 headerBytes = 0;
    for (const auto &h : headers) headerBytes += h.first.size() + h.second.size() + 4;
    if (headerBytes > limits.maxHeaderBytes)
        return std::make_pair(431, "The header block has " + std::to_string(headerBytes) + " bytes; at most " +
                                       std::to_string(limits.maxHeaderBytes) + " are accepted.");
    const QUrl &url = request.url();
    const qint64 urlBytes = url.path(QUrl::FullyEncoded).size() + url.query(QUrl::FullyEncoded).size();
    if (urlBytes > limits.maxUrlBytes)
        return std::make_pair(414, "The URL has " + std::to_string(urlBytes) + " bytes; at most " +
                                       std::to_string(limits.maxUrlBytes) + " are accepted.");
    return std::nullopt;
}

const Server::Route *Server::routeFor(const QString &path) const {
    for (const Route &r : m_routes)
        if (underPrefix(path, r.prefix)) return &r;
    return nullptr;
}

HttpResponse Server::refuse(const Route *route, int status, const std::string &details) const {
    if (route && route->refusal) return route->refusal(status, details);
    return ApiError::rest(status, "PGRST" + std::to_string(status), titleOf(status), details).toResponse();
}

bool Server::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpRequest req = toRequest(request);
    req.clientAddress = clientAddress(socket->peerAddress(), req.headerValues("x-forwarded-for").join(','),
                                      m_trustedProxies);
    const bool head = req.method == "HEAD";
    const Route *route = routeFor(req.path);

    if (const auto refusal = limitRefusal(request)) {
        answer(request, socket, QtFuture::makeReadyFuture(refuse(route, refusal->first, refusal->second)), head);
        return true;
    }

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

    if (!route) {
        const auto err = ApiError::rest(404, "PGRST125", "Invalid path specified in request URL");
        answer(request, socket, QtFuture::makeReadyFuture(err.toResponse()), head);
        return true;
    }
    const qint64 limit = route->maxBody > 0 ? route->maxBody : m_maxBody;
    if (req.body.size() > limit) {
        const std::string details = "The request body has " + std::to_string(req.body.size()) + " bytes; at most " +
                                    std::to_string(limit) + " are accepted.";
        answer(request, socket, QtFuture::makeReadyFuture(refuse(route, 413, details)), head);
        return true;
    }
    req.subPath = req.path.mid(route->prefix.size());
    QFuture<HttpResponse> future;
    try {
        future = route->handler(std::move(req));
    } catch (const ApiError &e) {
        future = QtFuture::makeReadyFuture(e.toResponse());
    } catch (const std::exception &e) {
        future = QtFuture::makeReadyFuture(internalError(e.what()));
    }
    answer(request, socket, std::move(future), head);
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
            r = internalError(e.what());
        } catch (...) {
            r = internalError("unknown exception");
        }
        // A client that hung up meanwhile gets nothing; its socket is gone.
        if (alive && alive->state() == QAbstractSocket::ConnectedState) writeResponse(*responder, r, head);
    };
    if (future.isFinished()) {
        deliver(future);
        return;
    }
    ++m_inFlight;
    auto *watcher = new QFutureWatcher<HttpResponse>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, deliver] {
        deliver(watcher->future());
        --m_inFlight;
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

void Server::drain(int timeoutMs, std::function<void()> done) {
    const auto listeners = servers();
    for (QTcpServer *s : listeners) s->close();
    const QDeadlineTimer deadline(timeoutMs);
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, deadline, done] {
        if (m_inFlight > 0 && !deadline.hasExpired()) return;
        if (m_inFlight > 0) qWarning().noquote() << "[Backend]" << m_inFlight << "requests still unanswered at the stop";
        poll->deleteLater();
        poll->stop();
        closeConnections(2000, done);
    });
    poll->start();
}

void Server::closeConnections(int timeoutMs, std::function<void()> done) {
    // The sockets are the listeners' children; disconnectFromHost sends what is still buffered first.
    QList<QPointer<QTcpSocket>> open;
    const auto listeners = servers();
    for (QTcpServer *s : listeners) {
        for (QTcpSocket *socket : s->findChildren<QTcpSocket *>()) {
            if (socket->state() == QAbstractSocket::UnconnectedState) continue;
            open.append(socket);
            socket->disconnectFromHost();
        }
    }
    const QDeadlineTimer deadline(timeoutMs);
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [poll, open, deadline, done] {
        const bool pending = std::any_of(open.begin(), open.end(), [](const QPointer<QTcpSocket> &s) {
            return s && s->state() != QAbstractSocket::UnconnectedState;
        });
        if (pending && !deadline.hasExpired()) return;
        poll->deleteLater();
        poll->stop();
        done();
    });
    poll->start();
}

void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto &h : response.headers) responder.writeHeader(h.first, h.second);
    // A HEAD answer announces the length the GET body would have, without sending it.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(head ? QByteArray() : response.body);
}

} // namespace backend::http
