#pragma once
// One realtime websocket: its frames, heartbeat replies, idle close, and its channels (join, leave, access token,
// broadcast, presence acknowledgements). Database questions go through the service, which answers later on
// this thread; an answer for a channel that has been left or joined again since is ignored.
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "realtime/ChangeDispatcher.h"
#include "realtime/Identity.h"
#include "realtime/Protocol.h"
#include "realtime/Subscriptions.h"

namespace backend::realtime {

class RealtimeService;

class Connection : public QObject {
    Q_OBJECT
public:
    Connection(quint64 id, std::unique_ptr<QWebSocket> socket, Vsn vsn, std::shared_ptr<const Identity> socketIdentity,
               RealtimeService &service);
    ~Connection() override;

    quint64 id() const { return m_id; }
    bool isOpen() const { return !m_closed; }
    Vsn vsn() const { return m_vsn; }
    size_t channelCount() const { return m_channels.size(); }
    size_t pendingJoinCount() const { return m_pending.size(); }
    // The join a frame was made for is still the current one of its topic.
    bool isCurrent(const std::string &topic, const std::string &joinRef) const;
    bool broadcastsToSelf(const std::string &topic) const;

    void send(const QByteArray &frame);
    // The change feed broke: channels that follow changes end with phx_error, so their clients join again and
    // read afresh instead of silently missing changes.
    void dropChangeChannels();
    // Closes the socket; `closed` follows.
    void close(QWebSocketProtocol::CloseCode code, const QString &reason);
    // Checks again the channels whose topic names `storeId`, of `userId` (empty: every store, every user); a
    // channel no longer allowed ends with a system error and phx_close.
    void recheckStoreChannels(const std::string &storeId, const std::string &userId);

signals:
    void closed(quint64 id);

private:
    struct Channel {
        std::string topic;
        std::string joinRef;
        quint64 serial = 0; // unique per join on this connection
        std::shared_ptr<const Identity> identity;
        bool broadcastSelf = false;
        bool broadcastAck = false;
        std::vector<Binding> bindings;
        bool following = false; // its postgres_changes subscription is live
        std::unique_ptr<QTimer> expiry;
    };
    struct PendingJoin {
        quint64 serial = 0;
        Frame frame;
        std::shared_ptr<const Identity> identity;
        std::vector<Binding> bindings;
        Json echo;
    };

    void onText(const QString &text);
    void onFrame(const Frame &frame);
    void onJoin(const Frame &frame);
    void completeJoin(PendingJoin join);
    void onLeave(const Frame &frame);
    void onAccessToken(Channel &channel, const Frame &frame);
    void onBroadcast(Channel &channel, const Frame &frame);
    void onSubscriptionReady(const std::string &topic, quint64 serial, SetupResult result);

    void reply(const Frame &to, const Json &payload, const std::optional<std::string> &joinRef = {});
    void push(const std::string &topic, const char *event, const Json &payload,
              const std::optional<std::string> &joinRef = {});
    void pushSystem(const Channel &channel, const char *extension, bool ok, const std::string &message);
    // Ends a channel: unsubscribes it and sends phx_close (with the join's ref) when `notify`.
    void endChannel(const std::string &topic, bool notify);
    // A fatal channel problem: system error, then phx_close.
    void failChannel(const std::string &topic, const std::string &message);
    void armExpiry(Channel &channel);
    void checkStoreAccess(const std::string &topic, quint64 serial, const std::shared_ptr<const Identity> &identity,
                          bool joining);
    void onBytesWritten(qint64 bytes);
    void onDisconnected();

    quint64 m_id;
    std::unique_ptr<QWebSocket> m_socket;
    Vsn m_vsn;
    std::shared_ptr<const Identity> m_socketIdentity;
    RealtimeService &m_service;
    std::map<std::string, Channel> m_channels;
    std::map<std::string, PendingJoin> m_pending;
    quint64 m_serial = 0;
    QTimer m_idle;
    qint64 m_backlog = 0;
    bool m_closed = false;
};

} // namespace backend::realtime
