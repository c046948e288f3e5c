#pragma once
// The realtime connection of one back-end client: one websocket (Phoenix serializer 1.0.0) shared by all of
// its channels, with heartbeat, reconnect with back-off and rejoin of every channel, and the access token
// passed on to joined channels when it changes.
#include "platform/backend/RealtimeChannel.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

class QWebSocket;

namespace platform::backend {

namespace detail {
class ClientCore;
}

struct RealtimeOptions {
    int heartbeatIntervalMs = 25000;
    QList<int> reconnectDelaysMs = {1000, 2000, 5000, 10000}; // the last one repeats
    int pushTimeoutMs = 10000;   // join and acknowledged broadcast
    int idleDisconnectMs = 5000; // close the socket this long after the last channel left
};

class RealtimeClient : public QObject {
    Q_OBJECT
public:
    explicit RealtimeClient(std::shared_ptr<detail::ClientCore> core, QObject *parent = nullptr);
    ~RealtimeClient() override;

    const RealtimeOptions &options() const { return m_options; }
    void setOptions(RealtimeOptions options) { m_options = std::move(options); }

    // ws(s)://<host>/realtime/v1/websocket?apikey=<key>&vsn=1.0.0
    QUrl endpointUrl() const;
    bool isConnected() const;

    // A new channel for "realtime:<name>" (a name that already starts with "realtime:" is kept).
    std::shared_ptr<RealtimeChannel> channel(const QString &name, ChannelOptions options = {});
    // Channels alive on this client.
    int channelCount() const;

    // Sends one broadcast on a channel: through a joined channel of that topic when this client has one (one
    // that asks for acknowledgements first), otherwise by joining, sending (acknowledged) and leaving. True once
    // the server acknowledged it; false when it went through a joined channel without acknowledgements, whose
    // broadcasts the server does not answer (sent, not known to be taken). Throws on a failed join or send, a
    // refusal or a time-out.
    QCoro::Task<bool> broadcastOnce(QString channelName, QString event, Json payload);

    // Passes a new token to every joined channel; later joins carry it too.
    void updateAccessToken();

    // Closes the socket now (channels stay; they rejoin on the next connection).
    void disconnectSocket();

signals:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;

    struct Pending {
        std::function<void(const Json &)> onReply;
    };

    QString makeRef();
    QString accessToken() const;
    void ensureConnected();
    void push(const PhoenixMessage &message);
    void expectReply(const QString &ref, std::function<void(const Json &)> onReply);
    void dropReply(const QString &ref);
    void channelDestroyed(RealtimeChannel *channel);
    void channelIdle();
    std::shared_ptr<RealtimeChannel> joinedChannel(const QString &topic) const;
    std::vector<std::shared_ptr<RealtimeChannel>> liveChannels() const;

    void onConnected();
    void onSocketLost();
    void markClosed();
    void closeSocket(const QString &reason);
    void onText(const QString &text);
    void sendHeartbeat();
    void scheduleReconnect();

    static QCoro::Task<bool> broadcastJoined(std::shared_ptr<RealtimeChannel> channel, QString event, Json payload);
    static QCoro::Task<bool> broadcastTemporary(QPointer<RealtimeClient> self, QString channelName, QString event,
                                                Json payload);

    std::shared_ptr<detail::ClientCore> m_core;
    RealtimeOptions m_options;
    QWebSocket *m_socket = nullptr;
    bool m_open = false;
    bool m_connecting = false;
    bool m_closingOnPurpose = false;
    int m_reconnectTries = 0;
    quint64 m_ref = 0;
    std::optional<QString> m_pendingHeartbeat;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QTimer m_idleTimer;
    std::vector<std::pair<RealtimeChannel *, std::weak_ptr<RealtimeChannel>>> m_channels;
    std::map<QString, Pending> m_pending;
};

} // namespace platform::backend
