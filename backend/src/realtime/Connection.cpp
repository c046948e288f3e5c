/*
 * Serves one client's WebSocket: decodes its frames, keeps a channel per joined topic and sends
 * replies and pushes under a backlog limit. A join is checked in onJoin, may wait in m_pending for
 * the store check, becomes a channel in completeJoin and gets its change subscription in
 * onSubscriptionReady. Answers of the service come through callbacks that find their join or
 * channel by topic and serial, so a late one for a replaced join is dropped. Channels end one by
 * one in endChannel or together in onDisconnected, and both also tell the service and the
 * registry.
 */
#include "realtime/Connection.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include "realtime/RealtimeService.h"
#include "realtime/StoreTopics.h"

namespace backend::realtime {

namespace {

// The topic must start with the prefix. onJoin refuses others before it makes a channel, so a
// joined topic qualifies.
std::string subTopic(const std::string &topic) { return topic.substr(std::strlen(kTopicPrefix)); }

// Only a JSON true counts; a missing member, the string "true" or the number 1 gives false.
bool boolAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// The pointer leads into `obj` and is valid only as long as that object is.
const Json *objectAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it != obj.end() && it->is_object() ? &*it : nullptr;
}

// The access_token member of a payload, or empty.
std::string tokenIn(const Json &payload) {
    if (!payload.is_object()) return {};
    auto it = payload.find("access_token");
    return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string unauthorized(const std::string &topic) {
    return "Unauthorized: You do not have permissions to read from this Channel topic: " + topic;
}

// The postgres_changes bindings of a join payload, and the echo for the reply (each entry as sent, plus "id").
// Throws std::invalid_argument with the reason.
std::vector<Binding> parseBindings(const Json &config, Json &echo) {
    std::vector<Binding> bindings;
    echo = Json::array();
    if (!config.is_object()) return bindings;
    auto it = config.find("postgres_changes");
    if (it == config.end() || it->is_null()) return bindings;
    if (!it->is_array()) throw std::invalid_argument("postgres_changes must be a list");
    for (const Json &entry : *it) {
        if (!entry.is_object()) throw std::invalid_argument("each postgres_changes entry must be an object");
        Binding b;
        // A missing or null member takes the fallback, while one of another type fails the whole
        // join.
        auto text = [&entry](const char *key, const char *fallback) -> std::string {
            auto f = entry.find(key);
            if (f == entry.end() || f->is_null()) return fallback;
            if (!f->is_string()) throw std::invalid_argument(std::string("`") + key + "` must be a string");
            return f->get<std::string>();
        };
        // The event is kept in two forms: `insert` is stored in the binding as `INSERT`, but the
        // id below is computed from the spelling the client sent.
        const std::string event = text("event", "*");
        b.event = event;
        for (char &c : b.event) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (b.event != "*" && b.event != "INSERT" && b.event != "UPDATE" && b.event != "DELETE")
            throw std::invalid_argument("unknown event `" + event + "`");
        b.schema = text("schema", "public");
        b.table = text("table", "*");
        if (b.table.empty()) b.table = "*";
        b.filterText = text("filter", "");
        b.id = bindingId(event, b.schema, b.table, b.filterText);
        Json e = entry;
        e["id"] = b.id;
        echo.push_back(std::move(e));
        bindings.push_back(std::move(b));
    }
    return bindings;
}

} // namespace

Connection::Connection(quint64 id, std::unique_ptr<QWebSocket> socket, Vsn vsn,
                       std::shared_ptr<const Identity> socketIdentity, RealtimeService &service)
    : m_id(id), m_socket(std::move(socket)), m_vsn(vsn), m_socketIdentity(std::move(socketIdentity)),
      m_service(service) {
    // The unique_ptr is the only owner; a Qt parent would delete the socket a second time.
    m_socket->setParent(nullptr);
    m_socket->setMaxAllowedIncomingMessageSize(service.maxMessageBytes());
    m_socket->setMaxAllowedIncomingFrameSize(service.maxMessageBytes());
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &Connection::onText);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) {
        m_idle.start(); // binary frames (2.0.0 broadcast) are not served; they still count as activity
    });
    connect(m_socket.get(), &QWebSocket::pong, this, [this] { m_idle.start(); });
    connect(m_socket.get(), &QWebSocket::bytesWritten, this, &Connection::onBytesWritten);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &Connection::onDisconnected);
    m_idle.setSingleShot(true);
    m_idle.setInterval(service.idleMs());
    connect(&m_idle, &QTimer::timeout, this, [this] { close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("idle timeout")); });
    m_idle.start();
    // The socket may have dropped before the signals were connected, and then no `disconnected`
    // would arrive. The queued call runs the cleanup after the constructor has returned, so the
    // creator has time to connect to `closed`.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &Connection::onDisconnected, Qt::QueuedConnection);
}

Connection::~Connection() {
    if (m_socket) {
        // Disconnected first, so that the signals of the abort don't call into an object that is
        // being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool Connection::isCurrent(const std::string &topic, const std::string &joinRef) const {
    auto it = m_channels.find(topic);
    return it != m_channels.end() && it->second.joinRef == joinRef;
}

bool Connection::broadcastsToSelf(const std::string &topic) const {
    auto it = m_channels.find(topic);
    return it != m_channels.end() && it->second.broadcastSelf;
}

void Connection::send(const QByteArray &frame) {
    if (m_closed) return;
    // A client that stops reading is dropped before its backlog eats the server's memory; others go on.
    if (m_backlog + frame.size() > m_service.maxBacklogBytes()) {
        qWarning().noquote() << "[Realtime] closing a client that does not keep up";
        close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("backlog too large"));
        return;
    }
    // Bytes count as backlog from here until the socket reports them written in onBytesWritten.
    m_backlog += frame.size();
    m_socket->sendTextMessage(QString::fromUtf8(frame));
}

// The floor at zero covers reports of more bytes than send() has counted.
void Connection::onBytesWritten(qint64 bytes) { m_backlog = std::max<qint64>(0, m_backlog - bytes); }

// Only starts the closing. m_closed stays false until the socket reports its end, and the cleanup
// is done in onDisconnected.
void Connection::close(QWebSocketProtocol::CloseCode code, const QString &reason) {
    if (m_closed) return;
    m_socket->close(code, reason);
    // A peer that does not answer the close handshake is cut off.
    QPointer<QWebSocket> socket = m_socket.get();
    QTimer::singleShot(2000, this, [socket] {
        if (socket && socket->state() != QAbstractSocket::UnconnectedState) socket->abort();
    });
}

void Connection::onDisconnected() {
    // Can be reached twice, by the signal and by the call queued in the constructor; the second
    // does nothing.
    if (m_closed) return;
    m_closed = true;
    m_idle.stop();
    for (auto &entry : m_channels) m_service.left(entry.first, m_id);
    m_channels.clear();
    m_pending.clear();
    m_service.registry().removeConnection(m_id);
    // Emitted last, when the channels, pending joins and subscriptions are already gone.
    emit closed(m_id);
}

void Connection::onText(const QString &text) {
    // Any text restarts the idle timer, even one that fails to decode below.
    m_idle.start();
    std::string limitError;
    // There are two kinds of failure: a text over a limit sets limitError and closes the
    // connection, while one that is merely not a message is logged and skipped.
    const auto frame = decodeFrame(text.toUtf8(), m_vsn, &limitError);
    if (!limitError.empty()) {
        // Nothing of it was built; the client sent what no client of the protocol sends.
        close(QWebSocketProtocol::CloseCodePolicyViolated, QString::fromStdString("message " + limitError));
        return;
    }
    if (!frame) {
        qWarning().noquote() << "[Realtime] ignored a frame that is not a message";
        return;
    }
    onFrame(*frame);
}

void Connection::onFrame(const Frame &frame) {
    if (frame.topic == kPhoenixTopic) {
        if (frame.event == events::kHeartbeat) reply(frame, okReply());
        else reply(frame, errorReply("unmatched topic"));
        return;
    }
    // Join and leave are handled before the lookup because they are valid on a topic that has no
    // channel yet or any more.
    if (frame.event == events::kJoin) return onJoin(frame);
    if (frame.event == events::kLeave) return onLeave(frame);

    auto it = m_channels.find(frame.topic);
    if (it == m_channels.end()) {
        reply(frame, errorReply("unmatched topic"));
        return;
    }
    Channel &channel = it->second;
    if (frame.event == events::kAccessToken) return onAccessToken(channel, frame);
    if (frame.event == events::kBroadcast) return onBroadcast(channel, frame);
    // Presence is acknowledged and nothing more: no state is kept and nobody else is told.
    if (frame.event == events::kPresence) return reply(frame, okReply(), channel.joinRef);
    // Other events on a joined channel are ignored, as the hosted service does.
}

void Connection::onJoin(const Frame &frame) {
    const std::string &topic = frame.topic;
    if (topic.rfind(kTopicPrefix, 0) != 0) {
        reply(frame, errorReply("unmatched topic"), frame.ref);
        return;
    }
    if (topic.size() == std::strlen(kTopicPrefix)) {
        reply(frame, errorReply("TopicNameRequired: You must provide a topic name"), frame.ref);
        return;
    }

    PendingJoin join;
    join.frame = frame;
    join.identity = m_socketIdentity;
    // A token in the payload takes the place of the socket's identity for this channel alone.
    // Without one the socket's identity must still be valid, and an expiry equal to the current
    // second already counts as expired.
    const std::string token = tokenIn(frame.payload);
    if (!token.empty()) {
        const TokenCheck check = checkToken(QByteArray::fromStdString(token), m_service.jwtSecret(), m_service.nowSecs());
        if (!check.ok()) {
            reply(frame, errorReply("InvalidJWTToken: " + check.message()), frame.ref);
            return;
        }
        join.identity = check.identity;
    } else if (join.identity->exp <= m_service.nowSecs()) {
        reply(frame, errorReply("InvalidJWTToken: Token has expired"), frame.ref);
        return;
    }
    // Parsed before the old channel is touched, so a join refused up to here leaves an earlier
    // channel on the topic running.
    try {
        const Json *config = objectAt(frame.payload, "config");
        join.bindings = parseBindings(config ? *config : Json(), join.echo);
    } catch (const std::invalid_argument &e) {
        reply(frame, errorReply(std::string("InvalidJoinPayload: ") + e.what()), frame.ref);
        return;
    }

    // A second join on the topic replaces the first.
    if (m_channels.count(topic)) endChannel(topic, true);
    // A join still waiting on this topic is forgotten without a reply; its store check then finds
    // no entry or another serial.
    m_pending.erase(topic);

    // Tells apart joins on the same topic. The channel takes the number over, so later callbacks
    // can compare it as well.
    join.serial = ++m_serial;
    const std::vector<std::string> stores = uuidsIn(subTopic(topic));
    // A topic that names no store, or an identity of the service, needs no membership check and
    // joins at once.
    if (stores.empty() || join.identity->isService()) {
        completeJoin(std::move(join));
        return;
    }
    // Copied out first, because the move into m_pending empties `join`. The entry has to be in
    // place before the check starts, since the answer looks for it there.
    const quint64 serial = join.serial;
    const auto identity = join.identity;
    m_pending.emplace(topic, std::move(join));
    checkStoreAccess(topic, serial, identity, true);
}

// Asks whether the identity may use the stores named in the topic. With `joining` the answer
// decides a waiting join, otherwise a channel that is already open. An answer without a value
// means the check could not be made: it refuses a join but leaves an open channel alone.
void Connection::checkStoreAccess(const std::string &topic, quint64 serial,
                                  const std::shared_ptr<const Identity> &identity, bool joining) {
    QPointer<Connection> self(this);
    // An identity with a role other than `authenticated` is checked with an empty user id.
    m_service.checkStores(uuidsIn(subTopic(topic)), identity->role == "authenticated" ? identity->userId() : std::string(),
                          this, [self, topic, serial, joining](std::optional<bool> allowed) {
        if (!self) return;
        if (joining) {
            auto it = self->m_pending.find(topic);
            if (it == self->m_pending.end() || it->second.serial != serial) return;
            // Taken out of the map before it is used, so one answer completes a join at most once.
            PendingJoin join = std::move(it->second);
            self->m_pending.erase(it);
            if (!allowed) {
                self->reply(join.frame, errorReply("Unable to join: the database is not reachable"), join.frame.ref);
                return;
            }
            if (!*allowed) {
                self->reply(join.frame, errorReply(unauthorized(topic)), join.frame.ref);
                return;
            }
            self->completeJoin(std::move(join));
        } else {
            // A check that could not be made keeps the channel; the next one decides.
            auto it = self->m_channels.find(topic);
            // `allowed != false` holds for true and for no value, so only a definite refusal gets
            // past this line.
            if (it == self->m_channels.end() || it->second.serial != serial || allowed != false) return;
            self->failChannel(topic, unauthorized(topic));
        }
    });
}

// Checks open channels again; an empty store or user id matches all of them. The identity's user
// id is lowercased before comparing, so `userId` must be given in lower case. The loop walks
// m_channels, so an answer must not arrive inside the call, as a refusal erases the channel.
void Connection::recheckStoreChannels(const std::string &storeId, const std::string &userId) {
    for (const auto &[topic, channel] : m_channels) {
        if (channel.identity->isService()) continue;
        if (!userId.empty() && QByteArray::fromStdString(channel.identity->userId()).toLower().toStdString() != userId)
            continue;
        const std::vector<std::string> stores = uuidsIn(subTopic(topic));
        if (stores.empty()) continue;
        if (!storeId.empty() && std::find(stores.begin(), stores.end(), storeId) == stores.end()) continue;
        checkStoreAccess(topic, channel.serial, channel.identity, false);
    }
}

void Connection::completeJoin(PendingJoin join) {
    const std::string topic = join.frame.topic;
    Channel channel;
    channel.topic = topic;
    // The ref of the join message names the channel from now on: a join with ref `5` gives joinRef
    // `5`. Without a ref the frame's own join ref is used, then an empty string.
    channel.joinRef = join.frame.ref.value_or(join.frame.joinRef.value_or(std::string()));
    channel.serial = join.serial;
    channel.identity = join.identity;
    const Json *config = objectAt(join.frame.payload, "config");
    const Json *broadcast = config ? objectAt(*config, "broadcast") : nullptr;
    channel.broadcastSelf = broadcast && boolAt(*broadcast, "self");
    channel.broadcastAck = broadcast && boolAt(*broadcast, "ack");
    channel.bindings = join.bindings;
    const Json *presence = config ? objectAt(*config, "presence") : nullptr;
    const bool presenceOn = presence && boolAt(*presence, "enabled");

    // The topic is free here, since onJoin has ended any earlier channel; emplace would otherwise
    // keep the old one.
    auto [it, inserted] = m_channels.emplace(topic, std::move(channel));
    Channel &ch = it->second;
    armExpiry(ch);
    m_service.joined(topic, m_id);
    // The client is told it has joined before its bindings are checked. Whether they work follows
    // in a system event from onSubscriptionReady, so a bad filter doesn't undo the join.
    reply(join.frame, okReply(Json{{"postgres_changes", join.echo}}), ch.joinRef);
    if (presenceOn) push(topic, events::kPresenceState, Json::object());

    if (ch.bindings.empty()) return;
    QPointer<Connection> self(this);
    const quint64 serial = ch.serial;
    m_service.prepareBindings(ch.identity->role, ch.bindings, this, [self, topic, serial](SetupResult result) {
        if (self) self->onSubscriptionReady(topic, serial, std::move(result));
    });
}

void Connection::onSubscriptionReady(const std::string &topic, quint64 serial, SetupResult result) {
    auto it = m_channels.find(topic);
    // The channel may have been left or joined again while the bindings were checked.
    if (it == m_channels.end() || it->second.serial != serial) return;
    Channel &ch = it->second;
    bool ok = result.ok;
    std::string message = std::move(result.message);
    if (ok && !m_service.feedLive()) {
        // Changes would not reach it until the feed is back: let the client try again.
        ok = false;
        message = "Unable to subscribe to changes: the change feed is reconnecting";
    }
    if (ok) {
        // Uses the channel's current identity, which a token sent during the wait may have
        // replaced, and the returned bindings, whose filters are parsed. On failure nothing is
        // registered, yet the channel stays open for broadcasts.
        auto sub = std::make_shared<Subscription>();
        sub->connection = m_id;
        sub->topic = topic;
        sub->joinRef = ch.joinRef;
        sub->vsn = m_vsn;
        sub->identity = ch.identity;
        sub->bindings = std::move(result.bindings);
        sub->start = result.start;
        m_service.registry().put(std::move(sub));
        ch.following = true;
    }
    pushSystem(ch, events::kPostgresChanges, ok, message);
}

void Connection::onLeave(const Frame &frame) {
    auto it = m_channels.find(frame.topic);
    // Also cancels a join that still waits for its store check.
    m_pending.erase(frame.topic);
    if (it == m_channels.end()) {
        reply(frame, okReply());
        return;
    }
    // Replied first, because endChannel destroys the channel that holds the join ref and then
    // pushes the close event.
    reply(frame, okReply(), it->second.joinRef);
    endChannel(frame.topic, true);
}

void Connection::onAccessToken(Channel &channel, const Frame &frame) {
    const QByteArray text = QByteArray::fromStdString(tokenIn(frame.payload));
    // A missing token or the one already in use changes nothing, so neither the expiry timer nor
    // the store check is started again.
    if (text.isEmpty() || text == channel.identity->token) return;
    const TokenCheck check = checkToken(text, m_service.jwtSecret(), m_service.nowSecs());
    if (!check.ok()) {
        // This destroys the channel, so `channel` must not be used afterwards.
        failChannel(channel.topic, check.message());
        return;
    }
    channel.identity = check.identity;
    // The registered subscription holds an identity of its own and would otherwise keep the old
    // one.
    m_service.registry().setIdentity(m_id, channel.topic, channel.identity);
    armExpiry(channel);
    // The new token must still be allowed on a store's channel.
    if (!uuidsIn(subTopic(channel.topic)).empty() && !channel.identity->isService())
        checkStoreAccess(channel.topic, channel.serial, channel.identity, false);
}

void Connection::onBroadcast(Channel &channel, const Frame &frame) {
    m_service.broadcast(channel.topic, frame.payload, m_id);
    if (channel.broadcastAck) reply(frame, okReply(), channel.joinRef);
}

// Starts or restarts the channel's expiry timer; the timer is made on the first call and reused
// after a token change. Its handler looks the channel up by topic and reads the expiry anew.
void Connection::armExpiry(Channel &channel) {
    if (!channel.expiry) {
        channel.expiry = std::make_unique<QTimer>();
        channel.expiry->setSingleShot(true);
        const std::string topic = channel.topic;
        connect(channel.expiry.get(), &QTimer::timeout, this, [this, topic] {
            auto it = m_channels.find(topic);
            if (it == m_channels.end()) return;
            const qint64 now = m_service.nowSecs();
            if (it->second.identity->exp > now) {
                armExpiry(it->second); // a far expiry is waited for in steps
                return;
            }
            failChannel(topic, "Token has expired " + std::to_string(now - it->second.identity->exp) + " seconds ago");
        });
    }
    const qint64 ms = (channel.identity->exp - m_service.nowSecs()) * 1000;
    // A QTimer interval is an int of milliseconds, about 24.8 days at most. A token valid for 30
    // days needs 2592000000 ms, more than 2147483647, so the timer fires early and is armed again
    // for the rest. An expiry in the past gives 0.
    channel.expiry->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

void Connection::endChannel(const std::string &topicRef, bool notify) {
    // A copy: callers may pass the channel's own topic, which the erase below frees.
    const std::string topic = topicRef;
    auto it = m_channels.find(topic);
    if (it == m_channels.end()) return;
    // Kept for the close event, which is pushed after the channel is gone.
    const std::string joinRef = it->second.joinRef;
    m_service.registry().remove(m_id, topic);
    m_service.left(topic, m_id);
    m_channels.erase(it);
    if (notify) push(topic, events::kClose, Json::object(), joinRef);
}

// Ends the channels that follow changes or still wait for their bindings to be checked, and leaves
// the others open. It sends an error event in place of the close event, because a Phoenix client
// rejoins after an error but not after a close.
void Connection::dropChangeChannels() {
    // Names are collected first, since endChannel erases from the map being walked.
    std::vector<std::string> topics;
    for (const auto &entry : m_channels)
        if (entry.second.following || !entry.second.bindings.empty()) topics.push_back(entry.first);
    for (const auto &topic : topics) {
        const std::string joinRef = m_channels[topic].joinRef;
        endChannel(topic, false);
        push(topic, events::kError, Json::object(), joinRef);
    }
}

void Connection::failChannel(const std::string &topic, const std::string &message) {
    auto it = m_channels.find(topic);
    if (it == m_channels.end()) return;
    // The reason goes out while the channel still exists, ahead of the close event.
    pushSystem(it->second, "system", false, message);
    endChannel(topic, true);
}

// An explicit join ref wins over the frame's own; replies on a joined channel pass the channel's
// ref.
void Connection::reply(const Frame &to, const Json &payload, const std::optional<std::string> &joinRef) {
    send(encodeFrame(m_vsn, to.topic, events::kReply, payload, to.ref, joinRef ? joinRef : to.joinRef));
}

void Connection::push(const std::string &topic, const char *event, const Json &payload,
                      const std::optional<std::string> &joinRef) {
    // Lifecycle events (phx_close) carry the join's ref as their ref, as Phoenix sends them.
    send(encodeFrame(m_vsn, topic, event, payload, joinRef, joinRef));
}

void Connection::pushSystem(const Channel &channel, const char *extension, bool ok, const std::string &message) {
    push(channel.topic, events::kSystem,
         Json{{"extension", extension}, {"status", ok ? "ok" : "error"}, {"message", message},
              {"channel", subTopic(channel.topic)}});
}

} // namespace backend::realtime

#include "moc_Connection.cpp"
