#pragma once
// /realtime/v1: the websocket (Phoenix channels) with its API-key check on the upgrade, the connections and
// their channels, broadcast between the members of a topic, POST /realtime/v1/api/broadcast, and the feed of
// committed changes: the outbox ids announced by NOTIFY are collected on this thread and handed in batches to
// the dispatch thread, whose frames come back here to be written. Lives on the HTTP server's thread.
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include "auth/Gateway.h"
#include "db/PgConnection.h"
#include "db/PgListener.h"
#include "http/Server.h"
#include "realtime/ChangeDispatcher.h"
#include "realtime/Identity.h"
#include "realtime/Subscriptions.h"

namespace backend::realtime {

class Connection;
class DispatchThread;

struct RealtimeOptions {
    int idleMs = 60000;                      // a socket silent this long is closed
    qint64 maxBacklogBytes = 64ll << 20;     // a client further behind than this is dropped
    qint64 maxMessageBytes = 8ll << 20;      // largest frame a client may send
};

class RealtimeService : public QObject {
    Q_OBJECT
public:
    RealtimeService(const auth::Gateway &gateway, db::ConnSpec adminSpec, db::ConnSpec loginSpec,
                    RealtimeOptions options = {}, QObject *parent = nullptr);
    ~RealtimeService() override;

    // Takes the websocket path and the /realtime/v1/api routes of the server, and starts the change feed.
    // Throws db::DbError when the database cannot be reached.
    void attach(http::Server &server);
    // Closes every socket ("going away") and refuses new ones; the change feed keeps running until shutdown().
    void closeAll();
    // Closes every socket and stops the change feed.
    void shutdown();
    // The database server ended (killed, crashed): the change feed is lost even while a process of the old server
    // still holds its connection open.
    void databaseLost();

    // For connections.
    SubscriptionRegistry &registry() { return m_registry; }
    const QByteArray &jwtSecret() const { return m_gateway.keys().jwtSecret; }
    qint64 nowSecs() const { return m_gateway.clock(); }
    int idleMs() const { return m_options.idleMs; }
    qint64 maxBacklogBytes() const { return m_options.maxBacklogBytes; }
    qint64 maxMessageBytes() const { return m_options.maxMessageBytes; }
    bool feedLive() const { return m_listener != nullptr; }
    void joined(const std::string &topic, quint64 connection);
    void left(const std::string &topic, quint64 connection);
    // Sends a broadcast payload to the members of the topic; the sender (0: none) only with broadcast.self.
    // The other servers on the database get it too (relayed through PostgreSQL) and send it to theirs.
    void broadcast(const std::string &topic, const Json &payload, quint64 sender);
    // Answers on `context`'s thread: allowed when every id that names a store is one of the user's stores;
    // nullopt when the database could not be asked.
    void checkStores(std::vector<std::string> ids, std::string userId, QObject *context,
                     std::function<void(std::optional<bool> allowed)> done);
    void prepareBindings(std::string role, std::vector<Binding> bindings, QObject *context,
                         std::function<void(SetupResult result)> done);

    // Counters (also served to the service key at GET /realtime/v1/api/stats).
    Json stats() const;

private:
    std::optional<http::HttpResponse> checkUpgrade(const http::HttpRequest &request) const;
    void onNewSocket();
    QFuture<http::HttpResponse> handleApi(http::HttpRequest request);
    QFuture<http::HttpResponse> handleBroadcastPost(const http::HttpRequest &request);
    void connectFeed();
    void startFeed();
    void loseFeed();
    void onNotification(const QByteArray &payload);
    // A membership ended ("<store id> <user id>"): that user's channels on the store's topics are checked again.
    void onMembershipRemoved(const QByteArray &payload);
    // A broadcast relayed by a server ("{server, topic, payload}", or "@<row id> <server>").
    void onRelayedBroadcast(const QByteArray &payload);
    void deliverBroadcast(const std::string &topic, const Json &payload, quint64 sender);
    void flushChanges();
    void deliver(std::vector<Outgoing> frames);
    void dropChangeChannels();

    const auth::Gateway &m_gateway;
    db::ConnSpec m_adminSpec;
    RealtimeOptions m_options;
    http::Server *m_server = nullptr;
    SubscriptionRegistry m_registry;
    std::unique_ptr<DispatchThread> m_dispatch;
    std::unique_ptr<db::PgListener> m_listener;
    QTimer m_relisten;
    std::map<quint64, std::unique_ptr<Connection>> m_connections;
    std::unordered_map<std::string, std::set<quint64>> m_topics;
    quint64 m_nextId = 0;
    std::string m_serverId; // tells this server's relayed broadcasts from the others'

    QList<qint64> m_pendingIds;
    bool m_flushQueued = false;
    bool m_dispatching = false;
    bool m_shutDown = false;
    bool m_closing = false; // closeAll(): no new sockets
};

} // namespace backend::realtime
