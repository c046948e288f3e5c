#pragma once
// One realtime channel (a Phoenix topic "realtime:<name>") of a RealtimeClient: row-change bindings with
// server-side filters, broadcast send/receive and the channel's life (join, rejoin after reconnect, leave).
//
//   auto ch = client.channel("kitchen_" + storeId);
//   ch->onPostgresChanges({.table = "kitchen_tickets", .filter = "store_id=eq." + storeId},
//                         [](const PostgresChange &c) { ... });
//   ch->subscribe([](ChannelStatus s, const QString &why) { ... });
//   ...
//   ch.reset();   // or ch->unsubscribe(): leaves the topic; no callback runs afterwards
//
// Statuses: Subscribed after every successful join (also after a reconnect), PostgresReady when the server
// says the row-change subscription is live ("Subscribed to PostgreSQL"), ChannelError (join refused, server-side
// subscription failed, bindings mismatch), TimedOut (no join answer in time; the channel keeps retrying), Closed
// (the server closed the channel). A dropped connection is not reported: the channel rejoins on reconnect.
#include <velico/Json.h>

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QTimer;

namespace platform::backend {

class RealtimeClient;
struct PhoenixMessage;

enum class ChannelStatus { Subscribed, PostgresReady, ChannelError, TimedOut, Closed };
enum class ChannelState { Closed, Joining, Joined, Errored, Leaving };

QString channelStatusName(ChannelStatus status);

struct ChannelOptions {
    bool broadcastSelf = false; // receive my own broadcasts
    bool broadcastAck = false;  // the server confirms each broadcast
    QString presenceKey;
    bool isPrivate = false;
};

struct PostgresChangeFilter {
    QString event = QStringLiteral("*"); // "*", "INSERT", "UPDATE" or "DELETE"
    QString schema = QStringLiteral("public");
    QString table;
    QString filter; // "store_id=eq.<id>", "id=in.(1,2)"; empty: all rows
};

struct PostgresChange {
    QString eventType; // INSERT, UPDATE or DELETE
    QString schema;
    QString table;
    QString commitTimestamp;
    Json record = Json::object();    // the new row ({} for DELETE)
    Json oldRecord = Json::object(); // the old row's identity ({} for INSERT)
    Json errors;

    static PostgresChange fromPayload(const Json &data);
};

class RealtimeChannel : public std::enable_shared_from_this<RealtimeChannel> {
public:
    using StatusCallback = std::function<void(ChannelStatus, const QString &message)>;
    using ChangeCallback = std::function<void(const PostgresChange &)>;
    using BroadcastCallback = std::function<void(const QString &event, const Json &payload)>;
    using SystemCallback = std::function<void(const Json &payload)>;

    ~RealtimeChannel();
    RealtimeChannel(const RealtimeChannel &) = delete;
    RealtimeChannel &operator=(const RealtimeChannel &) = delete;

    const QString &topic() const { return m_topic; }
    QString name() const;
    ChannelState state() const { return m_state; }
    bool isJoined() const { return m_state == ChannelState::Joined; }

    // Bindings are registered before subscribe().
    RealtimeChannel &onPostgresChanges(PostgresChangeFilter filter, ChangeCallback callback);
    // `event` "*" receives every broadcast event.
    RealtimeChannel &onBroadcast(const QString &event, BroadcastCallback callback);
    RealtimeChannel &onSystem(SystemCallback callback);

    void subscribe(StatusCallback callback = {});
    // Leaves the topic; nothing is reported afterwards.
    void unsubscribe();

    // Sends a broadcast. With `broadcastAck` waits for the server's answer. Throws RealtimeError when the
    // channel (or another joined channel of the same topic on this client) is not joined, or on a refusal or
    // time-out.
    QCoro::Task<> send(QString event, Json payload);

private:
    friend class RealtimeClient;
    struct Binding {
        PostgresChangeFilter filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient *client, QString topic, ChannelOptions options);

    Json joinPayload() const;
    void startJoin();
    void sendJoin();
    void onJoinReply(const QString &joinRef, const Json &reply);
    void onJoinTimeout();
    void scheduleRejoin();
    void stopTimers();
    void report(ChannelStatus status, const QString &message = {});

    // Called by the client.
    void socketOpened();
    void socketLost();
    void handle(const PhoenixMessage &message);
    bool wantsJoin() const { return m_wanted; }
    const std::optional<QString> &joinRef() const { return m_joinRef; }
    const ChannelOptions &options() const { return m_options; }

    void dispatchChange(const Json &payload);
    void dispatchBroadcast(const Json &payload);

    static QCoro::Task<> sendVia(std::shared_ptr<RealtimeChannel> self, std::shared_ptr<RealtimeChannel> joined,
                                 QString event, Json payload);

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    ChannelOptions m_options;
    ChannelState m_state = ChannelState::Closed;
    bool m_wanted = false;
    std::optional<QString> m_joinRef;
    bool m_joinSent = false;
    int m_rejoinTries = 0;
    std::vector<Binding> m_changes;
    std::vector<std::pair<QString, BroadcastCallback>> m_broadcasts;
    std::vector<SystemCallback> m_system;
    StatusCallback m_status;
    std::unique_ptr<QTimer> m_joinTimer;
    std::unique_ptr<QTimer> m_rejoinTimer;
};

} // namespace platform::backend
