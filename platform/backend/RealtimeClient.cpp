/*
 * Keeps one websocket open for a set of channels and routes its traffic. Channels are held weakly,
 * so whoever asked for one owns it, and the loops here work on a snapshot of those still alive.
 * Two flags, open and connecting, describe the link: pushes and incoming text count only while it
 * is open, and every loss passes through markClosed before a retry is scheduled. Replies are
 * matched by ref first, and what remains goes to channels by topic. One-off broadcasts borrow a
 * joined channel or join a temporary one.
 */
#include "platform/backend/RealtimeClient.h"

#include "platform/backend/BackendError.h"
#include "platform/backend/ClientCore.h"
#include "platform/async/Completer.h"
#include "platform/backend/PhoenixMessage.h"
#include "platform/backend/QueryEncoding.h"

#include <QWebSocket>

namespace platform::backend {

RealtimeClient::RealtimeClient(std::shared_ptr<detail::ClientCore> core, QObject *parent)
    : QObject(parent), m_core(std::move(core)), m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
    m_heartbeatTimer.setSingleShot(false);
    m_reconnectTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
    // Looks again when the timer fires, since a channel may have asked to join after the countdown
    // began.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        for (const auto &ch : liveChannels())
            if (ch->wantsJoin()) return;
        disconnectSocket();
    });
    connect(m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onSocketLost);
    // Errors matter here only during a connection attempt; the loss of an open socket is taken
    // from its disconnected signal.
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        if (m_connecting) onSocketLost();
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
}

RealtimeClient::~RealtimeClient() {
    m_closingOnPurpose = true;
    // Signals are cut before the abort, so no slot runs on a client that is being destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

QUrl RealtimeClient::endpointUrl() const {
    QUrl u = m_core->url(QStringLiteral("/realtime/v1/websocket"));
    u.setScheme(u.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    const QByteArray query = "apikey=" + encoding::percentEncode(m_core->anonKey()) + "&vsn=1.0.0";
    // The key is already percent-encoded, so the query is handed over in strict mode rather than
    // the tolerant one, which may correct it.
    u.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return u;
}

bool RealtimeClient::isConnected() const { return m_open; }

std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const QString &name, ChannelOptions options) {
    const QString topic = name.startsWith(QLatin1String("realtime:")) ? name : QStringLiteral("realtime:") + name;
    std::shared_ptr<RealtimeChannel> ch(new RealtimeChannel(this, topic, std::move(options)));
    // The raw pointer is only a key: once a channel is being destroyed its weak pointer can't be
    // locked, and the address still finds the entry.
    m_channels.emplace_back(ch.get(), ch);
    return ch;
}

int RealtimeClient::channelCount() const { return int(liveChannels().size()); }

// Returns strong references, so a channel can't vanish during a loop, and callbacks may add or
// remove entries in m_channels without breaking the caller's iteration.
std::vector<std::shared_ptr<RealtimeChannel>> RealtimeClient::liveChannels() const {
    std::vector<std::shared_ptr<RealtimeChannel>> out;
    for (const auto &entry : m_channels)
        if (auto ch = entry.second.lock()) out.push_back(std::move(ch));
    return out;
}

// Prefers a channel with acknowledgements, so the sender can learn the outcome; otherwise the
// first joined one, or null when there is none.
std::shared_ptr<RealtimeChannel> RealtimeClient::joinedChannel(const QString &topic) const {
    std::shared_ptr<RealtimeChannel> found;
    for (const auto &ch : liveChannels()) {
        if (ch->topic() != topic || !ch->isJoined()) continue;
        if (ch->options().broadcastAck) return ch;
        if (!found) found = ch;
    }
    return found;
}

// The counter starts at "1" and is not reset on reconnect, so a ref from an earlier connection
// can't match a newer request.
QString RealtimeClient::makeRef() { return QString::number(++m_ref); }

QString RealtimeClient::accessToken() const { return m_core->bearerToken(); }

void RealtimeClient::ensureConnected() {
    m_idleTimer.stop();
    // An active reconnect timer also blocks this, so a new request doesn't bypass the back-off.
    // When that timer fires it is no longer active, and the call goes through.
    if (m_open || m_connecting || m_reconnectTimer.isActive()) return;
    // A close still in progress (idle or heartbeat) is cut short.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_closingOnPurpose = true;  // the old socket's "disconnected" is not a failure of the new one
        m_socket->abort();
    } else {
        m_closingOnPurpose = false;
    }
    m_connecting = true;
    m_socket->open(endpointUrl());
}

void RealtimeClient::disconnectSocket() {
    m_reconnectTimer.stop();
    m_idleTimer.stop();
    if (!m_open && !m_connecting) return;
    // Saved first because markClosed clears the flag. An unfinished attempt is aborted; an open
    // connection gets a proper close.
    const bool wasConnecting = m_connecting;
    markClosed();
    m_closingOnPurpose = true;
    if (wasConnecting)
        m_socket->abort();
    else
        closeSocket(QStringLiteral("client disconnect"));
}

void RealtimeClient::closeSocket(const QString &reason) {
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, reason);
    // A peer that never answers the close is cut off.
    QPointer<QWebSocket> socket = m_socket;
    // The state is tested again because the same socket may have been reopened within the second;
    // only one still closing is aborted.
    QTimer::singleShot(1000, this, [socket] {
        if (socket && socket->state() == QAbstractSocket::ClosingState) socket->abort();
    });
}

void RealtimeClient::markClosed() {
    const bool wasOpen = m_open;
    m_open = false;
    m_connecting = false;
    m_heartbeatTimer.stop();
    m_pendingHeartbeat.reset();
    // Waiting reply handlers are discarded without being called.
    m_pending.clear();
    for (const auto &ch : liveChannels()) ch->socketLost();
    // A failed attempt that never opened emits nothing.
    if (wasOpen) emit disconnected();
}

void RealtimeClient::push(const PhoenixMessage &message) {
    if (!m_open) return;
    m_socket->sendTextMessage(QString::fromUtf8(message.encode()));
}

void RealtimeClient::expectReply(const QString &ref, std::function<void(const Json &)> onReply) {
    m_pending[ref] = Pending{std::move(onReply)};
}

void RealtimeClient::dropReply(const QString &ref) { m_pending.erase(ref); }

void RealtimeClient::channelDestroyed(RealtimeChannel *channel) {
    std::erase_if(m_channels, [&](const auto &e) { return e.first == channel || e.second.expired(); });
    channelIdle();
}

void RealtimeClient::channelIdle() {
    for (const auto &ch : liveChannels())
        if (ch->wantsJoin()) return;
    // Restarts the countdown from zero on each call, and only when there is a connection, an
    // attempt or a planned retry to give up.
    if (m_open || m_connecting || m_reconnectTimer.isActive()) m_idleTimer.start(m_options.idleDisconnectMs);
}

void RealtimeClient::onConnected() {
    m_connecting = false;
    // Must be set before the channels are told, because push drops messages silently while the
    // link is not open.
    m_open = true;
    m_reconnectTries = 0;
    m_pendingHeartbeat.reset();
    m_heartbeatTimer.start(m_options.heartbeatIntervalMs);
    emit connected();
    for (const auto &ch : liveChannels()) ch->socketOpened();
    // The last interested channel may have left while the socket was connecting; this starts the
    // idle countdown then.
    channelIdle();
}

void RealtimeClient::onSocketLost() {
    if (m_closingOnPurpose) {
        m_closingOnPurpose = false;
        return;
    }
    // One failure can raise both an error and a disconnect. The second finds both flags cleared
    // and stops here, so the back-off advances once.
    if (!m_open && !m_connecting) return;
    markClosed();
    for (const auto &ch : liveChannels()) {
        if (ch->wantsJoin()) {
            scheduleReconnect();
            break;
        }
    }
}

void RealtimeClient::scheduleReconnect() {
    if (m_reconnectTimer.isActive()) return;
    const auto &delays = m_options.reconnectDelaysMs;
    // With the default list, tries 0, 1 and 2 wait 1000, 2000 and 5000 ms, and try 3 onwards waits
    // 10000 ms. A successful connection sets the count back to 0.
    const int delay = delays.isEmpty() ? 1000 : delays.at(std::min<qsizetype>(m_reconnectTries, delays.size() - 1));
    ++m_reconnectTries;
    m_reconnectTimer.start(delay);
}

void RealtimeClient::sendHeartbeat() {
    if (!m_open) return;
    // Checked one interval later: with the default 25000 ms, a first heartbeat left unanswered is
    // noticed about 50 s after connecting.
    if (m_pendingHeartbeat) {
        // The last heartbeat was never answered: the connection is dead.
        markClosed();
        m_closingOnPurpose = true;
        closeSocket(QStringLiteral("heartbeat timeout"));
        for (const auto &ch : liveChannels()) {
            if (ch->wantsJoin()) {
                scheduleReconnect();
                break;
            }
        }
        return;
    }
    PhoenixMessage m;
    m.topic = QStringLiteral("phoenix");
    m.event = QString::fromLatin1(phoenix::kHeartbeat);
    m.ref = makeRef();
    m_pendingHeartbeat = m.ref;
    push(m);
}

void RealtimeClient::onText(const QString &text) {
    if (!m_open) return;  // what a closing socket still delivers
    const auto message = PhoenixMessage::decode(text.toUtf8());
    if (!message) return;
    if (message->event == QLatin1String(phoenix::kReply) && message->ref) {
        if (message->topic == QLatin1String("phoenix") && m_pendingHeartbeat == message->ref) {
            m_pendingHeartbeat.reset();
            return;
        }
        auto it = m_pending.find(*message->ref);
        if (it != m_pending.end()) {
            // Moved out and erased before the call, so the handler may itself add or drop pending
            // replies.
            auto onReply = std::move(it->second.onReply);
            m_pending.erase(it);
            if (onReply) onReply(message->payload);
            return;
        }
    }
    // Several channels may share a topic, and each gets the message. Replies nobody was waiting
    // for also end up here.
    for (const auto &ch : liveChannels())
        if (ch->topic() == message->topic) ch->handle(*message);
}

void RealtimeClient::updateAccessToken() {
    const QString token = accessToken();
    for (const auto &ch : liveChannels()) {
        if (!ch->isJoined()) continue;
        PhoenixMessage m;
        m.topic = ch->topic();
        m.event = QString::fromLatin1(phoenix::kAccessToken);
        m.payload = Json{{"access_token", token.toStdString()}};
        // No reply handler is registered for this ref, so an answer is passed to the channels of
        // the topic.
        m.ref = makeRef();
        m.joinRef = ch->joinRef();
        push(m);
    }
}

// Not a coroutine itself: it picks a route and returns that task. The helpers are static and own
// their arguments, so neither relies on this object staying alive while suspended.
QCoro::Task<bool> RealtimeClient::broadcastOnce(QString channelName, QString event, Json payload) {
    const QString topic = channelName.startsWith(QLatin1String("realtime:")) ? channelName
                                                                              : QStringLiteral("realtime:") + channelName;
    if (auto joined = joinedChannel(topic)) return broadcastJoined(joined, std::move(event), std::move(payload));
    return broadcastTemporary(QPointer<RealtimeClient>(this), std::move(channelName), std::move(event),
                              std::move(payload));
}

QCoro::Task<bool> RealtimeClient::broadcastJoined(std::shared_ptr<RealtimeChannel> channel, QString event,
                                                  Json payload) {
    const bool acknowledged = channel->options().broadcastAck;
    co_await channel->send(std::move(event), std::move(payload));
    co_return acknowledged;
}

QCoro::Task<bool> RealtimeClient::broadcastTemporary(QPointer<RealtimeClient> self, QString channelName, QString event,
                                                     Json payload) {
    if (!self) throw RealtimeError(RealtimeError::Kind::NotJoined, QStringLiteral("Kênh realtime đã đóng"));
    // Acknowledgement is requested so that returning true means the server confirmed the
    // broadcast.
    auto channel = self->channel(channelName, ChannelOptions{.broadcastAck = true});
    platform::Completer<bool> joined;
    channel->subscribe([joined](ChannelStatus status, const QString &message) {
        switch (status) {
        case ChannelStatus::Subscribed: joined.complete(true); break;
        case ChannelStatus::ChannelError:
            joined.completeError(std::make_exception_ptr(RealtimeError(RealtimeError::Kind::ChannelError, message)));
            break;
        // Ends the wait although the channel itself would go on retrying; the unsubscribe in the
        // catch block stops that.
        case ChannelStatus::TimedOut:
            joined.completeError(std::make_exception_ptr(
                RealtimeError(RealtimeError::Kind::TimedOut, QStringLiteral("Hết thời gian chờ kênh realtime"))));
            break;
        case ChannelStatus::Closed:
            joined.completeError(std::make_exception_ptr(
                RealtimeError(RealtimeError::Kind::Closed, QStringLiteral("Kênh realtime đã đóng"))));
            break;
        case ChannelStatus::PostgresReady: break;
        }
    });
    try {
        co_await joined.future();
        co_await channel->send(std::move(event), std::move(payload));
    } catch (...) {
        // Leaves the topic on failure too, then passes the original exception on to the caller.
        channel->unsubscribe();
        throw;
    }
    channel->unsubscribe();
    co_return true;
}

} // namespace platform::backend

#include "moc_RealtimeClient.cpp"
