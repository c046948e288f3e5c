#include "http/RequestServer.h"

#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <unistd.h>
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

std::string titleOf(int status) {
    switch (status) {
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    default: return "Bad Request";
    }
}

} // namespace

bool Intake::open(qintptr listeningSocket) {
    const int copy = ::dup(int(listeningSocket));
    if (copy < 0) return false;
    if (!setSocketDescriptor(copy)) {
        ::close(copy);
        return false;
    }
    pauseAccepting(); // connections come through take()
    return true;
}

void ClientSocket::disconnectFromHost() {
    if (std::exchange(keepOpenOnce, false)) return;
    QTcpSocket::disconnectFromHost();
}

void Intake::take(qintptr socket, const QByteArray &unread) {
    auto *s = new ClientSocket(this);
    if (!s->setSocketDescriptor(socket)) {
        ::close(int(socket));
        delete s;
        return;
    }
    // The bytes read elsewhere go back in front of whatever arrives from now on, and are read as if just arrived.
    for (qsizetype i = unread.size(); i-- > 0;) s->ungetChar(unread[i]);
    addPendingConnection(s);
    if (s->bytesAvailable() > 0) emit s->readyRead();
}

QTcpSocket *Intake::nextPendingConnection() {
    QTcpSocket *socket = QTcpServer::nextPendingConnection();
    pauseAccepting();
    return socket;
}

RequestServer::RequestServer(const Routes &routes, bool takesUpgrades, PassOn passOn, QObject *parent)
    : QAbstractHttpServer(parent), m_routes(routes), m_takesUpgrades(takesUpgrades), m_passOn(std::move(passOn)) {}

void RequestServer::serve(Intake *intake) { bind(intake); }

HttpRequest RequestServer::toRequest(const QHttpServerRequest &request) {
    HttpRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path(QUrl::FullyDecoded);
    r.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (const auto &h : request.headers()) r.headers.append({h.first.toLower(), h.second});
    r.body = request.body();
    return r;
}

std::optional<std::pair<int, std::string>> RequestServer::limitRefusal(const QHttpServerRequest &request) {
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

HttpResponse RequestServer::refuse(const Routes::Route *route, int status, const std::string &details) const {
    if (route && route->refusal) return route->refusal(status, details);
    return ApiError::rest(status, "PGRST" + std::to_string(status), titleOf(status), details).toResponse();
}

bool RequestServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpRequest req = toRequest(request);
    req.clientAddress = clientAddress(socket->peerAddress(), req.headerValues("x-forwarded-for").join(','),
                                      m_routes.trustedProxies);
    const bool head = req.method == "HEAD";
    const Routes::Route *route = m_routes.routeFor(req.path);

    // An upgrade (as Qt reads one: both headers) is refused by returning false: missingHandler writes the
    // refusal. Returning true without a response lets the websocket server take the socket.
    const bool upgrade = request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
                         request.value("connection").toLower().contains("upgrade");
    if (const auto refusal = limitRefusal(request)) {
        const HttpResponse r = refuse(route, refusal->first, refusal->second);
        if (upgrade) {
            m_refusedUpgrades.insert(socket, r);
            return false;
        }
        replyTo(request, socket, head)(r);
        return true;
    }

    if (upgrade) {
        if (!m_routes.upgradeCheck || req.path != m_routes.webSocketPath) return false;
        auto *client = static_cast<ClientSocket *>(socket); // every connection comes through an intake
        if (!m_takesUpgrades || client->unanswered > 0 || client->bytesToWrite() > 0) {
            // Qt keeps the upgrade's bytes (its read is not committed) and then closes the connection: it stays
            // open, and this thread reads no more of it.
            client->passingOn = true;
            client->keepOpenOnce = true;
            disconnect(client, &QIODevice::readyRead, this, nullptr);
            QMetaObject::invokeMethod(
                this, [this, c = QPointer<ClientSocket>(client)] { if (c) passOnWhenAnswered(c); },
                Qt::QueuedConnection);
            return false;
        }
        std::optional<HttpResponse> refusal;
        try {
            refusal = m_routes.upgradeCheck(req);
        } catch (const ApiError &e) {
            refusal = e.toResponse();
        }
        if (!refusal) return true;
        m_refusedUpgrades.insert(socket, *refusal);
        return false;
    }

    if (!route) {
        const auto err = ApiError::rest(404, "PGRST125", "Invalid path specified in request URL");
        replyTo(request, socket, head)(err.toResponse());
        return true;
    }
    const qint64 limit = route->maxBody > 0 ? route->maxBody : m_routes.maxBody;
    if (req.body.size() > limit) {
        const std::string details = "The request body has " + std::to_string(req.body.size()) + " bytes; at most " +
                                    std::to_string(limit) + " are accepted.";
        replyTo(request, socket, head)(refuse(route, 413, details));
        return true;
    }
    req.subPath = req.path.mid(route->prefix.size());
    const Reply reply = replyTo(request, socket, head);
    try {
        if (!route->inlineHandler) {
            answer(reply, route->handler(std::move(req)));
        } else if (auto answered = route->inlineHandler(req, reply)) {
            answer(reply, std::move(*answered));
        }
    } catch (const ApiError &e) {
        reply(e.toResponse());
    } catch (const std::exception &e) {
        reply(internalError(e.what()));
    }
    return true;
}

void RequestServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    if (static_cast<ClientSocket *>(socket)->passingOn) return;
    HttpResponse r = m_refusedUpgrades.take(socket);
    if (r.body.isEmpty() && r.status == 200)
        r = ApiError::rest(404, "PGRST125", "Invalid path specified in request URL").toResponse();
    auto responder = makeResponder(request, socket);
    writeResponse(responder, r, false);
}

void RequestServer::answer(const Reply &reply, QFuture<HttpResponse> future) {
    auto deliver = [reply](const QFuture<HttpResponse> &f) {
        HttpResponse r;
        try {
            r = f.resultCount() > 0 ? f.result() : internalError("a handler gave no answer");
        } catch (const std::exception &e) {
            r = internalError(e.what());
        } catch (...) {
            r = internalError("unknown exception");
        }
        reply(r);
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

Reply RequestServer::replyTo(const QHttpServerRequest &request, QTcpSocket *socket, bool head) {
    // Counted in flight, on the server and on its connection, from now until the reply is sent (or dropped unsent).
    struct State {
        State(QHttpServerResponder r, ClientSocket *socket, bool head, RequestServer *server)
            : responder(std::move(r)), alive(socket), head(head), routes(&server->m_routes), server(server),
              home(QThread::currentThread()) {
            routes->inFlight++;
            socket->unanswered++;
        }
        QHttpServerResponder responder;
        QPointer<ClientSocket> alive;
        bool head;
        const Routes *routes;
        QPointer<RequestServer> server;
        QThread *home; // the server's, where its connections may be touched
        bool sent = false;
        void done() {
            if (std::exchange(sent, true)) return;
            routes->inFlight--;
            // A reply dropped unsent elsewhere (its thread has ended) leaves the connection alone.
            if (QThread::currentThread() != home) return;
            if (!alive || --alive->unanswered > 0 || !alive->passingOn || !server) return;
            QMetaObject::invokeMethod(
                server, [s = server, c = alive] { if (s && c) s->passOnWhenAnswered(c); }, Qt::QueuedConnection);
        }
        ~State() { done(); }
    };
    auto state = std::make_shared<State>(makeResponder(request, socket), static_cast<ClientSocket *>(socket), head, this);
    return [state](const HttpResponse &r) {
        if (state->sent) return;
        // A client that hung up meanwhile gets nothing; its socket is gone.
        if (state->alive && state->alive->state() == QAbstractSocket::ConnectedState) {
            writeResponse(state->responder, r, state->head);
            state->alive->flush(); // now, not on the next turn of the event loop
        }
        state->done();
    };
}

void RequestServer::passOnWhenAnswered(ClientSocket *socket) {
    if (socket->state() != QAbstractSocket::ConnectedState || socket->unanswered > 0) return;
    if (socket->bytesToWrite() > 0) {
        connect(socket, &QIODevice::bytesWritten, this, [this, socket] { passOnWhenAnswered(socket); },
                Qt::SingleShotConnection);
        return;
    }
    // Back to the start of the upgrade (Qt left its read uncommitted); the main thread's server reads it again.
    socket->keepOpenOnce = false;
    const bool whole = socket->isTransactionStarted();
    if (whole) socket->rollbackTransaction();
    const QByteArray unread = socket->readAll();
    const int copy = whole ? ::dup(int(socket->socketDescriptor())) : -1;
    socket->abort(); // closes this thread's descriptor only: the connection lives on in the copy
    if (copy >= 0) m_passOn(copy, unread);
}

void RequestServer::closeConnections() {
    // The sockets are the intakes' children; disconnectFromHost sends what is still buffered first.
    const auto intakes = servers();
    for (QTcpServer *s : intakes) {
        s->close();
        for (QTcpSocket *socket : s->findChildren<QTcpSocket *>())
            if (socket->state() != QAbstractSocket::UnconnectedState) socket->disconnectFromHost();
    }
}

int RequestServer::openConnections() const {
    int open = 0;
    const auto intakes = servers();
    for (QTcpServer *s : intakes)
        for (QTcpSocket *socket : s->findChildren<QTcpSocket *>())
            if (socket->state() != QAbstractSocket::UnconnectedState) ++open;
    return open;
}

void writeResponse(QHttpServerResponder &responder, const HttpResponse &response, bool head) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto &h : response.headers) responder.writeHeader(h.first, h.second);
    // A HEAD answer announces the length the GET body would have, without sending it.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(head ? QByteArray() : response.body);
}

} // namespace backend::http

#include "moc_RequestServer.cpp"
