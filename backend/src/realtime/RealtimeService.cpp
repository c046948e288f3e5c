/*
 * Accepts realtime websockets, answers a small HTTP API and carries database events out to the
 * sockets. A checked upgrade becomes a Connection, and joined and left keep m_topics, the index
 * that broadcasts follow. Row changes arrive as ids, gather in m_pendingIds and pass through
 * flushChanges, the dispatch thread and deliver, one batch at a time. The maps and flags belong to
 * this object's thread: database work is posted away and its answer is queued back here. attach
 * starts the feed, loseFeed and startFeed take turns when it breaks, and shutdown ends both.
 */
#include "realtime/RealtimeService.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>
#include <cstring>
#include "http/ApiError.h"
#include "http/BoundedJson.h"
#include "http/QueryString.h"
#include "realtime/Connection.h"
#include "realtime/DispatchThread.h"
#include "realtime/StoreTopics.h"

namespace backend::realtime {

using http::ApiError;
using http::HttpResponse;

namespace {

const QString kWebSocketPath = QStringLiteral("/realtime/v1/websocket");
const QString kApiPrefix = QStringLiteral("/realtime/v1/api");
const QByteArray kChangesChannel = "velico_changes";
const QByteArray kMembershipsChannel = "velico_memberships"; // migration 0084: a membership row was deleted
const QByteArray kBroadcastsChannel = "velico_broadcasts";   // migration 0086: broadcasts of every server

HttpResponse handshakeError(int status, const std::string &message) {
    return HttpResponse::json(status, Json{{"error", message}});
}

// Returns the first match. A missing parameter and an empty one look the same to the caller, which
// is how an absent vsn ends up as version 1.0.0.
QString queryValue(const QByteArray &rawQuery, const QString &name) {
    for (const auto &p : http::parseQuery(rawQuery))
        if (p.first == name) return p.second;
    return {};
}

// The socket's key: the x-api-key header (set by the hosted gateway), else the apikey header or parameter.
QByteArray apiKeyOf(const http::HttpRequest &request) {
    // Presence decides, not content: an empty x-api-key header yields an empty key, and the other
    // two places are not tried.
    if (request.hasHeader("x-api-key")) return request.header("x-api-key");
    if (request.hasHeader("apikey")) return request.header("apikey");
    return queryValue(request.rawQuery, QStringLiteral("apikey")).toUtf8();
}

} // namespace

// m_adminSpec keeps a copy because each reconnect builds a new listener from it, while the
// dispatch thread takes over the arguments. The server id is random per service object; it marks
// relayed broadcasts so that this server recognises its own when they come back.
RealtimeService::RealtimeService(const auth::Gateway &gateway, db::ConnSpec adminSpec, db::ConnSpec loginSpec,
                                 RealtimeOptions options, QObject *parent)
    : QObject(parent), m_gateway(gateway), m_adminSpec(adminSpec), m_options(options),
      m_dispatch(std::make_unique<DispatchThread>(std::move(adminSpec), std::move(loginSpec), m_registry)),
      m_serverId(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {
    // Single shot, because startFeed arms the timer again after a failed attempt. Attempts
    // therefore follow each other with a second in between and do not pile up while one is slow.
    m_relisten.setSingleShot(true);
    m_relisten.setInterval(1000);
    connect(&m_relisten, &QTimer::timeout, this, &RealtimeService::startFeed);
}

RealtimeService::~RealtimeService() { shutdown(); }

void RealtimeService::attach(http::Server &server) {
    m_server = &server;
    server.setWebSocketPath(kWebSocketPath, [this](const http::HttpRequest &r) { return checkUpgrade(r); });
    connect(&server, &http::Server::newWebSocketConnection, this, &RealtimeService::onNewSocket);
    // Requests are read on the server's request threads; this service's state is this thread's.
    server.route(kApiPrefix, http::onThreadOf(this, [this](http::HttpRequest r) { return handleApi(std::move(r)); }), 0,
                 [](int status, const std::string &details) { return HttpResponse::json(status, Json{{"error", details}}); });
    // An exception from this first connect goes to the caller of attach. The quiet retry exists in
    // startFeed, for a feed that is lost later.
    connectFeed();
}

// If the listener's constructor throws, m_listener keeps its old value, which is null when
// startFeed calls this, so the next attempt is not blocked by its guard.
void RealtimeService::connectFeed() {
    m_listener = std::make_unique<db::PgListener>(
        m_adminSpec, QList<QByteArray>{kChangesChannel, kMembershipsChannel, kBroadcastsChannel});
    connect(m_listener.get(), &db::PgListener::notification, this,
            [this](const QByteArray &channel, const QByteArray &payload) {
        if (channel == kMembershipsChannel)
            onMembershipRemoved(payload);
        else if (channel == kBroadcastsChannel)
            onRelayedBroadcast(payload);
        else
            onNotification(payload);
    });
    connect(m_listener.get(), &db::PgListener::lost, this, &RealtimeService::loseFeed);
}

// A null m_listener means a reconnect is already due, so a second report of the same loss does
// nothing. Notifications sent during the gap are not delivered later, which is why the change
// channels are ended here and not kept waiting.
void RealtimeService::loseFeed() {
    if (!m_listener) return;
    qWarning().noquote() << "[Realtime] lost the change feed; reconnecting";
    QObject::disconnect(m_listener.get(), nullptr, this, nullptr); // nothing more from the old connection
    m_listener.release()->deleteLater();                          // this may run inside its signal
    dropChangeChannels();
    m_relisten.start();
}

void RealtimeService::databaseLost() {
    if (!m_shutDown) loseFeed();
}

// m_closing is set first so that no new socket gets in while the old ones close. The loop can walk
// the map directly because a closed signal only queues the erase of its entry.
void RealtimeService::closeAll() {
    m_closing = true;
    for (auto &entry : m_connections) entry.second->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server stopping"));
}

// The timer stops before the listener goes, so no reconnect can follow. The dispatch thread comes
// last, and stopping it blocks until its running job has ended; a batch that this job still queues
// back finds no connections in deliver(). The flag makes the destructor's call harmless after an
// explicit one.
void RealtimeService::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_relisten.stop();
    m_listener.reset();
    for (auto &entry : m_connections) m_registry.removeConnection(entry.first);
    m_connections.clear();
    m_topics.clear();
    if (m_dispatch) m_dispatch->stop();
}

// An empty result accepts the upgrade. The token is checked before requireApiKey, so an expired
// key is answered with its own message and not with a general refusal.
std::optional<HttpResponse> RealtimeService::checkUpgrade(const http::HttpRequest &request) const {
    if (m_shutDown || m_closing) return handshakeError(503, "The server is stopping");
    const QByteArray key = apiKeyOf(request);
    if (key.isEmpty()) return handshakeError(401, "API key is missing");
    const TokenCheck check = checkToken(key, jwtSecret(), nowSecs());
    if (check.result == TokenCheck::Result::Expired) return handshakeError(401, "Token has expired");
    if (!check.ok()) return handshakeError(401, check.message());
    m_gateway.requireApiKey(request); // the anon or service key, nothing else
    if (!vsnFromText(queryValue(request.rawQuery, QStringLiteral("vsn"))))
        return handshakeError(400, "Unsupported serializer version");
    return std::nullopt;
}

void RealtimeService::onNewSocket() {
    // Drains the whole queue, since one signal may stand for several waiting sockets. Sockets that
    // were upgraded just before the stop are aborted here.
    while (m_server && m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
        if (!socket) break;
        if (m_shutDown || m_closing) {
            socket->abort();
            continue;
        }
        // The upgrade was checked; read the key and version again from what the socket kept of the request.
        const QByteArray query = socket->requestUrl().query(QUrl::FullyEncoded).toUtf8();
        QByteArray key = socket->request().rawHeader("x-api-key");
        if (key.isEmpty()) key = socket->request().rawHeader("apikey");
        if (key.isEmpty()) key = queryValue(query, QStringLiteral("apikey")).toUtf8();
        // Time has passed since the upgrade, so the token may have expired in between; the check
        // also yields the identity that the connection starts with.
        const TokenCheck check = checkToken(key, jwtSecret(), nowSecs());
        const auto vsn = vsnFromText(queryValue(query, QStringLiteral("vsn")));
        if (!check.ok() || !vsn) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unauthorized"));
            socket.release()->deleteLater();
            continue;
        }
        // Ids only count up, so a late erase or a late frame for an old connection cannot hit a
        // newer one.
        const quint64 id = ++m_nextId;
        auto conn = std::make_unique<Connection>(id, std::move(socket), *vsn, check.identity, *this);
        connect(conn.get(), &Connection::closed, this, [this](quint64 closedId) {
            // Not from inside the socket's own signal.
            QMetaObject::invokeMethod(this, [this, closedId] { m_connections.erase(closedId); }, Qt::QueuedConnection);
        });
        m_connections.emplace(id, std::move(conn));
    }
}

void RealtimeService::joined(const std::string &topic, quint64 connection) { m_topics[topic].insert(connection); }

// Removes a topic with its last member, so m_topics does not grow with abandoned topics and its
// size in stats() is the number of topics in use.
void RealtimeService::left(const std::string &topic, quint64 connection) {
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    it->second.erase(connection);
    if (it->second.empty()) m_topics.erase(it);
}

// Local members are served at once and do not depend on the database. The relay to other servers
// runs later on the dispatch thread; if it fails, the failure is logged and the sender is not
// told.
void RealtimeService::broadcast(const std::string &topic, const Json &payload, quint64 sender) {
    deliverBroadcast(topic, payload, sender);
    const QByteArray message =
        velico::dumpJson(Json{{"server", m_serverId}, {"topic", topic}, {"payload", payload}});
    m_dispatch->post([server = m_serverId, message](ChangeDispatcher &d) {
        try {
            d.relayBroadcast(server, message);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Realtime] relaying a broadcast to the other servers failed:" << e.what();
        }
    });
}

// Handles two forms. A short message is the JSON itself; a long one is a pointer such as "@42
// abc", where 42 is the row to read and abc the sending server. The row's text is then queued back
// into this same method as the JSON form.
void RealtimeService::onRelayedBroadcast(const QByteArray &payload) {
    if (payload.startsWith('@')) {
        // too long for a notification: the message waits in the relay table
        const QList<QByteArray> parts = payload.mid(1).split(' ');
        bool ok = false;
        const qint64 id = parts.value(0).toLongLong(&ok);
        // Our own pointer is dropped before the table is read, because broadcast() has already
        // served the local members.
        if (!ok || parts.value(1).toStdString() == m_serverId) return;
        m_dispatch->post([this, id](ChangeDispatcher &d) {
            QByteArray message;
            try {
                message = d.relayedBroadcast(id);
            } catch (const std::exception &e) {
                qWarning().noquote() << "[Realtime] reading a relayed broadcast failed:" << e.what();
            }
            if (!message.isEmpty())
                QMetaObject::invokeMethod(this, [this, message] { onRelayedBroadcast(message); }, Qt::QueuedConnection);
        });
        return;
    }
    Json m;
    try {
        m = velico::parseJson(payload);
    } catch (const std::exception &) {
        return;
    }
    if (!m.is_object() || m.value("server", std::string()) == m_serverId || !m.contains("topic") ||
        !m["topic"].is_string() || !m.contains("payload"))
        return;
    deliverBroadcast(m["topic"].get<std::string>(), m["payload"], 0);
}

// Encodes at most once per protocol version, however many members there are: 300 V1 and 200 V2
// members cost two encodings, not 500. Sender 0 stands for no connection, so nobody is skipped.
void RealtimeService::deliverBroadcast(const std::string &topic, const Json &payload, quint64 sender) {
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    const std::set<quint64> members = it->second; // a send may close a connection
    std::optional<QByteArray> v1, v2;
    for (quint64 id : members) {
        auto c = m_connections.find(id);
        if (c == m_connections.end()) continue;
        Connection &conn = *c->second;
        if (id == sender && !conn.broadcastsToSelf(topic)) continue;
        std::optional<QByteArray> &frame = conn.vsn() == Vsn::V1 ? v1 : v2;
        // No join ref is given, because one frame serves many joins whose refs differ; V2 clients
        // see null in that place.
        if (!frame) frame = encodeFrame(conn.vsn(), topic, events::kBroadcast, payload, std::nullopt);
        conn.send(*frame);
    }
}

// Answers true when none of the ids is foreign to the user, false when at least one is, and
// nullopt when the query failed, so callers can tell a refusal from an outage. done runs on this
// object's thread. It does not run at all when the context is gone or the dispatch thread has been
// stopped, so nothing may rely on it for cleanup.
void RealtimeService::checkStores(std::vector<std::string> ids, std::string userId, QObject *context,
                                  std::function<void(std::optional<bool>)> done) {
    QPointer<QObject> ctx(context);
    m_dispatch->post([this, ids = std::move(ids), userId = std::move(userId), ctx, done](ChangeDispatcher &d) {
        std::optional<bool> allowed;
        try {
            allowed = d.foreignStores(ids, userId).empty();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Realtime] store membership check failed:" << e.what();
        }
        // The service outlives the dispatch thread, so it is a safe target; the context may be gone by then.
        QMetaObject::invokeMethod(this, [ctx, done, allowed] {
            if (ctx) done(allowed);
        }, Qt::QueuedConnection);
    });
}

// Takes the same route as checkStores, but a thrown error becomes a failed SetupResult with a text
// for the client, so done has one kind of answer to handle.
void RealtimeService::prepareBindings(std::string role, std::vector<Binding> bindings, QObject *context,
                                      std::function<void(SetupResult)> done) {
    QPointer<QObject> ctx(context);
    m_dispatch->post([this, role = std::move(role), bindings = std::move(bindings), ctx, done](ChangeDispatcher &d) {
        SetupResult result;
        try {
            result = d.prepare(role, bindings);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Realtime] subscription setup failed:" << e.what();
            result.ok = false;
            result.message = "Unable to subscribe to changes: the database is not reachable";
        }
        QMetaObject::invokeMethod(this, [ctx, done, result = std::move(result)]() mutable {
            if (ctx) done(std::move(result));
        }, Qt::QueuedConnection);
    });
}

void RealtimeService::startFeed() {
    // An existing listener means the feed is already up; a second one would deliver each
    // notification twice.
    if (m_shutDown || m_listener) return;
    try {
        connectFeed();
    } catch (const std::exception &) {
        m_relisten.start();
        return;
    }
    qInfo().noquote() << "[Realtime] change feed restored";
    // Memberships may have ended while nobody listened.
    for (auto &entry : m_connections) entry.second->recheckStoreChannels({}, {});
}

// The payload is a store id and a user id with one space between them. Two spaces would split into
// three parts, and the message would be ignored.
void RealtimeService::onMembershipRemoved(const QByteArray &payload) {
    const QList<QByteArray> parts = payload.trimmed().split(' ');
    if (parts.size() != 2) return;
    const std::string store = parts[0].toLower().toStdString();
    const std::string user = parts[1].toLower().toStdString();
    for (auto &entry : m_connections) entry.second->recheckStoreChannels(store, user);
}

void RealtimeService::dropChangeChannels() {
    // The waiting ids were meant for the channels that end here. A batch already on the dispatch
    // thread is left to finish, and deliver() drops its frames for joins that are no longer
    // current.
    m_pendingIds.clear();
    for (auto &entry : m_connections) entry.second->dropChangeChannels();
}

// Collects ids and does not query for each one. When 50 notifications arrive in one read, the
// first queues the flush, the other 49 just append, and the flush takes all 50 as one batch. While
// a batch is out, ids wait for deliver() to start the next.
void RealtimeService::onNotification(const QByteArray &payload) {
    bool ok = false;
    const qint64 id = payload.trimmed().toLongLong(&ok);
    if (!ok) return;
    if (m_registry.size() == 0) return; // nobody listens
    m_pendingIds.append(id);
    if (m_flushQueued || m_dispatching) return;
    // Notifications of one read arrive together: one batch for all of them.
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &RealtimeService::flushChanges, Qt::QueuedConnection);
}

void RealtimeService::flushChanges() {
    // Cleared before the early return, or a flush that found nothing to do would keep later
    // notifications from queuing another.
    m_flushQueued = false;
    if (m_dispatching || m_pendingIds.isEmpty() || m_shutDown) return;
    QList<qint64> ids;
    ids.swap(m_pendingIds);
    // Stays set until deliver() runs, which keeps batches in order. The job must therefore report
    // back after a failure too, and so it catches the exception itself instead of leaving it to
    // the dispatch thread's handler.
    m_dispatching = true;
    m_dispatch->post([this, ids](ChangeDispatcher &d) {
        std::vector<Outgoing> frames;
        bool failed = false;
        try {
            frames = d.dispatch(ids);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Realtime] delivering changes failed:" << e.what();
            failed = true;
        }
        QMetaObject::invokeMethod(this, [this, failed, frames = std::move(frames)]() mutable {
            // Changes that could not be sent would leave the subscribers silently behind.
            if (failed) dropChangeChannels();
            // Needed after a failure as well: the list is empty then, but this call clears
            // m_dispatching.
            deliver(std::move(frames));
        }, Qt::QueuedConnection);
    });
}

void RealtimeService::deliver(std::vector<Outgoing> frames) {
    m_dispatching = false;
    for (const Outgoing &o : frames) {
        auto it = m_connections.find(o.connection);
        // The client may have left the topic or joined it again while the batch was being built. A
        // frame made for the earlier join would carry a ref that the client no longer knows.
        if (it == m_connections.end() || !it->second->isCurrent(o.topic, o.joinRef)) continue;
        it->second->send(o.frame);
    }
    // Ids that arrived during the batch did not queue a flush of their own, so without this call
    // they would wait for the next notification.
    if (!m_pendingIds.isEmpty()) flushChanges();
}

// The API key is checked before the path is looked at, so it applies to both endpoints. The stats
// also need the service role.
QFuture<HttpResponse> RealtimeService::handleApi(http::HttpRequest request) {
    m_gateway.requireApiKey(request);
    const QString sub = request.path.mid(kApiPrefix.size());
    if (sub == QLatin1String("/broadcast")) {
        if (request.method != "POST") throw ApiError(405, Json{{"error", "Method not allowed"}});
        return handleBroadcastPost(request);
    }
    if (sub == QLatin1String("/stats")) {
        const auth::AuthContext auth = m_gateway.authenticate(request);
        if (auth.role != "service_role") throw ApiError(403, Json{{"error", "The service key is required"}});
        return QtFuture::makeReadyFuture(HttpResponse::json(200, stats()));
    }
    throw ApiError(404, Json{{"error", "Not found"}});
}

// Works as all or nothing. The whole list is validated and its store ids are collected before
// anything is sent, so one bad message or one foreign store rejects the request without a partial
// broadcast. A single membership query covers all messages.
QFuture<HttpResponse> RealtimeService::handleBroadcastPost(const http::HttpRequest &request) {
    // The sender is the Bearer token's; without one, the API key's (as on the socket).
    auth::AuthContext auth = m_gateway.authenticate(request);
    if (!request.hasHeader("authorization")) auth = m_gateway.authenticateToken(apiKeyOf(request));
    Json body;
    try {
        body = http::parseBoundedJson(request.body);
    } catch (const http::JsonLimitError &e) {
        throw ApiError(400, Json{{"error", std::string("The body is ") + e.what()}});
    } catch (const std::exception &) {
        throw ApiError(400, Json{{"error", "The body is not valid JSON"}});
    }
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
        throw ApiError(400, Json{{"error", "The body needs a list of `messages`"}});

    struct Message {
        std::string topic;
        Json payload;
    };
    auto messages = std::make_shared<std::vector<Message>>();
    std::vector<std::string> stores;
    for (const Json &m : body["messages"]) {
        if (!m.is_object() || !m.contains("topic") || !m["topic"].is_string() || m["topic"].get<std::string>().empty() ||
            !m.contains("event") || !m["event"].is_string())
            throw ApiError(400, Json{{"error", "Each message needs a `topic` and an `event`"}});
        std::string topic = m["topic"].get<std::string>();
        // Accepts both spellings: "room" becomes "realtime:room", and a topic that already has the
        // prefix is kept. Joined topics are looked up by exact text, so the forms must agree.
        if (topic.rfind(kTopicPrefix, 0) != 0) topic = kTopicPrefix + topic;
        Json inner = m.contains("payload") && !m["payload"].is_null() ? m["payload"] : Json::object();
        for (const auto &id : uuidsIn(topic.substr(std::strlen(kTopicPrefix))))
            if (std::find(stores.begin(), stores.end(), id) == stores.end()) stores.push_back(id);
        // Wraps the message in the envelope that subscribers receive as the broadcast payload,
        // with the caller's own payload one level down.
        messages->push_back({topic, Json{{"type", "broadcast"}, {"event", m["event"]}, {"payload", std::move(inner)}}});
    }

    // Shared because finish is stored in a std::function, which needs a copyable callable, and
    // QPromise can only be moved.
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    QFuture<HttpResponse> future = promise->future();
    QPointer<RealtimeService> self(this);
    // Turns the three answers of checkStores into 202, 403 and 503. The 202 says that the
    // broadcast was handed on, not that anyone received it.
    auto finish = [self, messages, promise](std::optional<bool> allowed) {
        if (allowed == true && self)
            for (const Message &m : *messages) self->broadcast(m.topic, m.payload, 0);
        if (allowed == true)
            promise->addResult(HttpResponse::empty(202));
        else if (allowed == false)
            promise->addResult(HttpResponse::json(403, Json{{"error", "Unauthorized: You do not have permissions to "
                                                                      "write to this Channel topic"}}));
        else
            promise->addResult(HttpResponse::json(503, Json{{"error", "The database is not available"}}));
        promise->finish();
    };
    // Topics without a store id need no membership, and the service role is not bound to one. The
    // future is then already finished when it is returned.
    if (stores.empty() || auth.role == "service_role") {
        finish(true);
    } else {
        auto sub = auth.claims.find("sub");
        // A sender who is not authenticated, or whose token has no text sub, goes into the check
        // with an empty user id.
        const std::string user = auth.role == "authenticated" && sub != auth.claims.end() && sub->is_string()
                                     ? sub->get<std::string>()
                                     : std::string();
        checkStores(stores, user, this, finish);
    }
    return future;
}

Json RealtimeService::stats() const {
    size_t channels = 0, pending = 0, open = 0;
    for (const auto &entry : m_connections) {
        // A closed connection stays in the map until its queued erase runs, so it is left out of
        // the counts. The figures describe this server alone.
        if (!entry.second->isOpen()) continue;
        channels += entry.second->channelCount();
        pending += entry.second->pendingJoinCount();
        ++open;
    }
    return Json{{"connections", open},          {"channels", channels},    {"pending_joins", pending},
                {"subscriptions", m_registry.size()}, {"topics", m_topics.size()}};
}

} // namespace backend::realtime

#include "moc_RealtimeService.cpp"
