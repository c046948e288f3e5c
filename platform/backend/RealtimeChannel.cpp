/*
 * Keeps one topic joined over the socket of a RealtimeClient and hands its messages to callbacks.
 * subscribe() leads through startJoin() and sendJoin() to onJoinReply(); a refusal, time-out or
 * channel error goes to scheduleRejoin(), and socketOpened() and socketLost() follow the
 * connection. m_wanted says whether the channel is still asked for, m_state how far it has got,
 * and m_joinRef names the current join so that stale answers can be told apart. Callbacks may
 * unsubscribe or release the channel, so state is copied, kept alive or checked again around them.
 */
#include "platform/backend/RealtimeChannel.h"

#include "platform/backend/BackendError.h"
#include "platform/async/Completer.h"
#include "platform/backend/PhoenixMessage.h"
#include "platform/backend/RealtimeClient.h"

#include <QTimer>
#include <algorithm>

namespace platform::backend {
namespace {

QString textOf(const Json &obj, const char *key) { return velico::jsonString(obj, key); }

// Two binding descriptions are the same subscription ("*"/absent table and empty/absent filter count alike).
bool sameBinding(const PostgresChangeFilter &mine, const Json &server) {
    // Folding "*" to empty lets a binding for any table match whichever way the server writes it.
    // The event is compared without regard to case, the schema and filter exactly.
    auto norm = [](QString s) { return s == QLatin1String("*") ? QString() : s; };
    return textOf(server, "event").compare(mine.event, Qt::CaseInsensitive) == 0 &&
           textOf(server, "schema") == mine.schema && norm(textOf(server, "table")) == norm(mine.table) &&
           textOf(server, "filter") == mine.filter;
}

} // namespace

QString channelStatusName(ChannelStatus status) {
    switch (status) {
    case ChannelStatus::Subscribed: return QStringLiteral("SUBSCRIBED");
    case ChannelStatus::PostgresReady: return QStringLiteral("POSTGRES_READY");
    case ChannelStatus::ChannelError: return QStringLiteral("CHANNEL_ERROR");
    case ChannelStatus::TimedOut: return QStringLiteral("TIMED_OUT");
    case ChannelStatus::Closed: return QStringLiteral("CLOSED");
    }
    return {};
}

PostgresChange PostgresChange::fromPayload(const Json &data) {
    PostgresChange c;
    c.eventType = textOf(data, "type");
    // The operation is read from "type" first, and "eventType" serves as the fallback.
    if (c.eventType.isEmpty()) c.eventType = textOf(data, "eventType");
    c.schema = textOf(data, "schema");
    c.table = textOf(data, "table");
    c.commitTimestamp = textOf(data, "commit_timestamp");
    // A record that is null or otherwise not an object is skipped, so the field keeps its initial
    // value.
    if (auto it = data.find("record"); it != data.end() && it->is_object()) c.record = *it;
    if (auto it = data.find("old_record"); it != data.end() && it->is_object()) c.oldRecord = *it;
    if (auto it = data.find("errors"); it != data.end()) c.errors = *it;
    return c;
}

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString topic, ChannelOptions options)
    : m_client(client), m_topic(std::move(topic)), m_options(std::move(options)),
      m_joinTimer(std::make_unique<QTimer>()), m_rejoinTimer(std::make_unique<QTimer>()) {
    m_joinTimer->setSingleShot(true);
    m_rejoinTimer->setSingleShot(true);
    // The timers belong to the channel and are destroyed with it, so capturing a bare this is
    // enough here.
    QObject::connect(m_joinTimer.get(), &QTimer::timeout, [this] { onJoinTimeout(); });
    QObject::connect(m_rejoinTimer.get(), &QTimer::timeout, [this] {
        // Without a connection the retry does nothing; socketOpened() starts the join when the
        // socket is back.
        if (m_wanted && m_client && m_client->isConnected()) startJoin();
    });
}

RealtimeChannel::~RealtimeChannel() {
    // Cleared first, so that report() returns before its shared_from_this(), which throws once the
    // last owner is gone.
    m_status = nullptr;
    unsubscribe();
    if (m_client) m_client->channelDestroyed(this);
}

// Cuts the prefix by its length, so "realtime:orders" gives "orders"; the topic is expected to
// start with it.
QString RealtimeChannel::name() const { return m_topic.mid(int(qstrlen("realtime:"))); }

RealtimeChannel &RealtimeChannel::onPostgresChanges(PostgresChangeFilter filter, ChangeCallback callback) {
    // The position in this list matters: joinPayload() sends the bindings in this order and
    // onJoinReply() pairs the server's answer with them by index. Bindings are therefore to be
    // added before subscribe().
    m_changes.push_back(Binding{std::move(filter), std::move(callback), std::nullopt});
    return *this;
}

RealtimeChannel &RealtimeChannel::onBroadcast(const QString &event, BroadcastCallback callback) {
    m_broadcasts.emplace_back(event, std::move(callback));
    return *this;
}

RealtimeChannel &RealtimeChannel::onSystem(SystemCallback callback) {
    m_system.push_back(std::move(callback));
    return *this;
}

Json RealtimeChannel::joinPayload() const {
    Json changes = Json::array();
    for (const auto &b : m_changes) {
        Json entry = {{"event", b.filter.event.toStdString()}, {"schema", b.filter.schema.toStdString()}};
        // Empty table and filter are left out of the entry rather than sent as empty text.
        if (!b.filter.table.isEmpty()) entry["table"] = b.filter.table.toStdString();
        if (!b.filter.filter.isEmpty()) entry["filter"] = b.filter.filter.toStdString();
        changes.push_back(std::move(entry));
    }
    Json config = {
        {"broadcast", {{"self", m_options.broadcastSelf}, {"ack", m_options.broadcastAck}}},
        {"presence", {{"enabled", false}, {"key", m_options.presenceKey.toStdString()}}},
        {"postgres_changes", std::move(changes)},
        {"private", m_options.isPrivate},
    };
    Json payload = {{"config", std::move(config)}};
    // The token is asked for at each join, so a rejoin carries the client's current one.
    if (m_client) payload["access_token"] = m_client->accessToken().toStdString();
    return payload;
}

void RealtimeChannel::subscribe(StatusCallback callback) {
    // A second call on a wanted channel only swaps the callback, and an empty callback keeps the
    // present one. unsubscribe() clears it, so it has to be given again afterwards.
    if (callback) m_status = std::move(callback);
    if (!m_client || m_wanted) return;
    m_wanted = true;
    m_rejoinTries = 0;
    startJoin();
}

void RealtimeChannel::startJoin() {
    if (!m_client) return;
    m_state = ChannelState::Joining;
    m_joinSent = false;
    // The time-out also covers the wait for a connection. A running timer is left alone, so when
    // socketOpened() calls in again for the same attempt, the deadline does not move.
    if (!m_joinTimer->isActive()) m_joinTimer->start(m_client->options().pushTimeoutMs);
    if (m_client->isConnected())
        sendJoin();
    else
        m_client->ensureConnected();
}

void RealtimeChannel::sendJoin() {
    if (!m_client) return;
    // A repeated join makes the earlier one obsolete, so its pending reply handler is removed
    // first.
    if (m_joinRef) m_client->dropReply(*m_joinRef);
    PhoenixMessage m;
    m.topic = m_topic;
    m.event = QString::fromLatin1(phoenix::kJoin);
    m.payload = joinPayload();
    m.ref = m_client->makeRef();
    // A join is its own join reference; later leaves and broadcasts carry the same value to show
    // which join they belong to.
    m.joinRef = m.ref;
    m_joinRef = m.ref;
    m_joinSent = true;
    // The client holds a weak pointer only, so a pending reply does not keep a released channel
    // alive.
    std::weak_ptr<RealtimeChannel> weak = weak_from_this();
    const QString ref = *m.ref;
    // Registered before the push, so the handler is in place whenever the reply comes.
    m_client->expectReply(ref, [weak, ref](const Json &reply) {
        if (auto self = weak.lock()) self->onJoinReply(ref, reply);
    });
    m_client->push(m);
}

void RealtimeChannel::onJoinReply(const QString &joinRef, const Json &reply) {
    // A reply to a join that was replaced or given up is ignored, since m_joinRef then differs or
    // is empty.
    if (!m_wanted || m_joinRef != joinRef) return;
    m_joinTimer->stop();
    const Json response = reply.contains("response") ? reply["response"] : Json::object();
    if (textOf(reply, "status") != QLatin1String("ok")) {
        QString reason = textOf(response, "reason");
        if (reason.isEmpty()) reason = QStringLiteral("Kênh realtime bị từ chối");
        m_state = ChannelState::Errored;
        scheduleRejoin();
        // Reported last, after the retry is set up: the callback may unsubscribe, which stops the
        // timer again, or release the channel.
        report(ChannelStatus::ChannelError, reason);
        return;
    }
    const Json server = response.contains("postgres_changes") && response["postgres_changes"].is_array()
                            ? response["postgres_changes"]
                            : Json::array();
    // The answer must list the same bindings in the same order; two sent and one returned is
    // already a mismatch.
    bool matches = server.size() == m_changes.size();
    for (size_t i = 0; matches && i < m_changes.size(); ++i) matches = sameBinding(m_changes[i].filter, server[i]);
    if (!matches) {
        auto keep = shared_from_this();
        // unsubscribe() clears m_status, so the callback is copied beforehand. It also clears
        // m_wanted, so a mismatch ends the channel without a retry.
        auto cb = m_status;
        unsubscribe();
        if (cb)
            cb(ChannelStatus::ChannelError,
               QStringLiteral("mismatch between server and client bindings for postgres changes"));
        return;
    }
    for (size_t i = 0; i < m_changes.size(); ++i) {
        const Json &id = server[i].contains("id") ? server[i]["id"] : Json(nullptr);
        // The server's id lets dispatchChange() tell bindings apart. Without an integer id the
        // binding falls back to a comparison by table.
        m_changes[i].serverId = id.is_number_integer() ? std::optional<qint64>(id.get<qint64>()) : std::nullopt;
    }
    m_state = ChannelState::Joined;
    // A successful join starts the retry delays from the beginning again.
    m_rejoinTries = 0;
    report(ChannelStatus::Subscribed);
}

void RealtimeChannel::onJoinTimeout() {
    if (!m_wanted || m_state == ChannelState::Joined) return;
    if (m_client && m_joinRef) {
        m_client->dropReply(*m_joinRef);
        // The join went out but was not answered in time. The leave names that join, so the server
        // need not keep a membership nobody here is waiting for.
        if (m_joinSent && m_client->isConnected()) {
            PhoenixMessage leave;
            leave.topic = m_topic;
            leave.event = QString::fromLatin1(phoenix::kLeave);
            leave.ref = m_client->makeRef();
            leave.joinRef = m_joinRef;
            m_client->push(leave);
        }
    }
    m_joinRef.reset();
    m_state = ChannelState::Errored;
    scheduleRejoin();
    report(ChannelStatus::TimedOut, QStringLiteral("Hết thời gian chờ kênh realtime"));
}

void RealtimeChannel::scheduleRejoin() {
    if (!m_wanted || !m_client) return;
    const auto &delays = m_client->options().reconnectDelaysMs;
    // With delays of 1000, 2000 and 5000 ms, the first three tries use them in turn and later ones
    // stay at 5000; an empty list means 1000 ms.
    const int delay = delays.isEmpty() ? 1000 : delays.at(std::min<qsizetype>(m_rejoinTries, delays.size() - 1));
    ++m_rejoinTries;
    m_rejoinTimer->start(delay);
}

void RealtimeChannel::stopTimers() {
    m_joinTimer->stop();
    m_rejoinTimer->stop();
}

void RealtimeChannel::report(ChannelStatus status, const QString &message) {
    if (!m_status) return;
    auto keep = shared_from_this();  // the callback may drop the last owner
    // The callback may call unsubscribe() or subscribe(), which change m_status; the copy keeps
    // the running function intact.
    auto cb = m_status;
    cb(status, message);
}

// Can be called repeatedly and reports no status. The destructor uses it too, so it must not call
// shared_from_this().
void RealtimeChannel::unsubscribe() {
    const bool wasActive = m_wanted;
    m_wanted = false;
    stopTimers();
    if (m_client && m_joinRef) {
        m_client->dropReply(*m_joinRef);
        // A leave is sent only for a join that went out on a live connection, and before m_joinRef
        // is reset, because it has to carry that reference.
        if ((m_state == ChannelState::Joined || m_joinSent) && m_client->isConnected()) {
            PhoenixMessage leave;
            leave.topic = m_topic;
            leave.event = QString::fromLatin1(phoenix::kLeave);
            leave.ref = m_client->makeRef();
            leave.joinRef = m_joinRef;
            m_client->push(leave);
        }
    }
    m_joinRef.reset();
    m_joinSent = false;
    m_state = ChannelState::Closed;
    m_status = nullptr;
    // Comes last, when the state is already Closed, and only on the change from wanted to
    // unwanted, so repeated calls do not notify the client again.
    if (wasActive && m_client) m_client->channelIdle();
}

void RealtimeChannel::socketOpened() {
    if (!m_wanted) return;
    if (m_state == ChannelState::Joining || m_state == ChannelState::Errored) {
        // The pending retry is cancelled because the join starts right now; otherwise the timer
        // would start a second one.
        m_rejoinTimer->stop();
        startJoin();
    }
}

void RealtimeChannel::socketLost() {
    if (!m_wanted) return;
    // The reference belonged to the lost connection, and the next one needs a new join. Forgetting
    // it also keeps onJoinTimeout() and unsubscribe() from sending a leave for it.
    m_joinRef.reset();
    m_joinSent = false;
    // A join in progress keeps its time-out; a joined channel waits silently for the next connection.
    if (m_state == ChannelState::Joined) m_state = ChannelState::Errored;
    // Retrying is pointless without a socket; socketOpened() takes over.
    m_rejoinTimer->stop();
}

void RealtimeChannel::handle(const PhoenixMessage &message) {
    if (!m_wanted) return;
    const QString &event = message.event;
    const bool lifecycle = event == QLatin1String(phoenix::kClose) || event == QLatin1String(phoenix::kError);
    if (lifecycle) {
        // Messages about an earlier join of this topic are stale.
        if (message.ref && message.ref != m_joinRef) return;
        // A close ends the subscription for good and is reported, whereas an error leads to a
        // rejoin without a status of its own; the next successful join reports Subscribed again.
        if (event == QLatin1String(phoenix::kClose)) {
            auto keep = shared_from_this();
            auto cb = m_status;
            unsubscribe();
            if (cb) cb(ChannelStatus::Closed, {});
        } else if (m_state == ChannelState::Joined || m_state == ChannelState::Joining) {
            if (m_joinRef && m_client) m_client->dropReply(*m_joinRef);
            m_joinRef.reset();
            m_state = ChannelState::Errored;
            // startJoin() leaves a running timer alone, so it is stopped here to give the rejoin
            // its full time-out.
            m_joinTimer->stop();
            scheduleRejoin();
        }
        return;
    }
    if (m_state != ChannelState::Joined) return;
    // Callbacks may release the last owner while the code below still reads members.
    auto keep = shared_from_this();
    if (event == QLatin1String(phoenix::kPostgresChanges)) {
        dispatchChange(message.payload);
    } else if (event == QLatin1String(phoenix::kBroadcast)) {
        dispatchBroadcast(message.payload);
    } else if (event == QLatin1String(phoenix::kSystem)) {
        // Runs over a copy, since a callback may register another one and so reallocate the
        // vector.
        for (const auto &cb : std::vector<SystemCallback>(m_system))
            if (cb) cb(message.payload);
        // A callback may have unsubscribed, and then no status is to follow.
        if (!m_wanted) return;
        const QString status = textOf(message.payload, "status");
        const QString extension = textOf(message.payload, "extension");
        if (status == QLatin1String("ok") && extension == QLatin1String("postgres_changes"))
            report(ChannelStatus::PostgresReady, textOf(message.payload, "message"));
        else if (status == QLatin1String("error"))
            report(ChannelStatus::ChannelError, textOf(message.payload, "message"));
    }
}

void RealtimeChannel::dispatchChange(const Json &payload) {
    // The change may be nested under "data" or be the payload itself.
    const Json data = payload.contains("data") ? payload["data"] : payload;
    const PostgresChange change = PostgresChange::fromPayload(data);
    std::vector<qint64> ids;
    const bool hasIds = payload.contains("ids") && payload["ids"].is_array();
    if (hasIds)
        for (const auto &id : payload["ids"])
            if (id.is_number_integer()) ids.push_back(id.get<qint64>());
    // Copy the callbacks: one of them may unsubscribe.
    std::vector<ChangeCallback> targets;
    for (const auto &b : m_changes) {
        const bool eventMatches = b.filter.event == QLatin1String("*") ||
                                  b.filter.event.compare(change.eventType, Qt::CaseInsensitive) == 0;
        if (!eventMatches) continue;
        // With ids on both sides the server has already decided: for ids [7], a binding with id 7
        // is called and one with id 8 on the same table is not. Otherwise the table name decides,
        // and an empty or "*" table accepts any.
        if (hasIds && b.serverId) {
            if (std::find(ids.begin(), ids.end(), *b.serverId) == ids.end()) continue;
        } else if (!b.filter.table.isEmpty() && b.filter.table != QLatin1String("*") && b.filter.table != change.table) {
            continue;
        }
        targets.push_back(b.callback);
    }
    for (const auto &cb : targets) {
        // Checked before each call, so the remaining callbacks stay silent once one of them
        // unsubscribes.
        if (!m_wanted) return;
        if (cb) cb(change);
    }
}

void RealtimeChannel::dispatchBroadcast(const Json &payload) {
    const QString event = textOf(payload, "event");
    const Json inner = payload.contains("payload") ? payload["payload"] : Json::object();
    std::vector<BroadcastCallback> targets;
    // Names are compared exactly, with regard to case, and "*" receives any event.
    for (const auto &[name, cb] : m_broadcasts)
        if (name == QLatin1String("*") || name == event) targets.push_back(cb);
    for (const auto &cb : targets) {
        if (!m_wanted) return;
        if (cb) cb(event, inner);
    }
}

QCoro::Task<> RealtimeChannel::send(QString event, Json payload) {
    std::shared_ptr<RealtimeChannel> via;
    if (isJoined())
        via = shared_from_this();
    else if (m_client)
        via = m_client->joinedChannel(m_topic);
    return sendVia(shared_from_this(), via, std::move(event), std::move(payload));
}

// Static, with both channels passed as shared pointers, so the coroutine frame keeps them alive
// across the wait; self serves no other purpose.
QCoro::Task<> RealtimeChannel::sendVia(std::shared_ptr<RealtimeChannel> self, std::shared_ptr<RealtimeChannel> joined,
                                       QString event, Json payload) {
    Q_UNUSED(self);
    // The guarded pointer turns null if the client is destroyed during the wait, which is why it
    // is tested again before dropReply().
    QPointer<RealtimeClient> client = joined ? joined->m_client : nullptr;
    if (!client) throw RealtimeError(RealtimeError::Kind::NotJoined, QStringLiteral("Kênh realtime chưa kết nối"));
    PhoenixMessage m;
    m.topic = joined->m_topic;
    m.event = QString::fromLatin1(phoenix::kBroadcast);
    m.payload = Json{{"type", "broadcast"}, {"event", event.toStdString()}, {"payload", std::move(payload)}};
    m.ref = client->makeRef();
    m.joinRef = joined->m_joinRef;
    // Without acknowledgement the task finishes as soon as the message is pushed and says nothing
    // about delivery.
    if (!joined->m_options.broadcastAck) {
        client->push(m);
        co_return;
    }
    platform::Completer<Json> answer;
    const QString ref = *m.ref;
    client->expectReply(ref, [answer](const Json &reply) { answer.complete(reply); });
    // The timer lives in the coroutine frame, so it disappears with it and needs no explicit stop.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [answer] {
        answer.completeError(std::make_exception_ptr(
            RealtimeError(RealtimeError::Kind::TimedOut, QStringLiteral("Hết thời gian chờ máy chủ xác nhận"))));
    });
    timer.start(client->options().pushTimeoutMs);
    client->push(m);
    Json reply;
    try {
        reply = co_await answer.future();
    } catch (...) {
        // After a time-out the handler is removed, so a late acknowledgement finds nobody waiting.
        if (client) client->dropReply(ref);
        throw;
    }
    // An answer other than "ok" becomes a ChannelError with the server's reason, or a general text
    // when it gives none.
    if (textOf(reply, "status") != QLatin1String("ok")) {
        const Json response = reply.contains("response") ? reply["response"] : Json::object();
        QString reason = textOf(response, "reason");
        throw RealtimeError(RealtimeError::Kind::ChannelError,
                            reason.isEmpty() ? QStringLiteral("Máy chủ từ chối tin nhắn") : reason);
    }
}

} // namespace platform::backend
