#pragma once
// Wires the back end together: secrets, the database (own cluster or --db-url), migrations, the connection pool,
// the gateway and the HTTP server with its services. Realtime and storage attach here through the accessors.
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include "auth/Gateway.h"
#include "config/Options.h"
#include "config/Secrets.h"
#include "db/ConnectionPool.h"
#include "db/ManagedCluster.h"
#include "http/Server.h"

namespace backend::rest {
class RestService;
}
namespace backend::realtime {
class RealtimeService;
}
namespace backend::storage {
class StorageService;
}

namespace backend::app {

class BackendApp : public QObject {
    Q_OBJECT
public:
    explicit BackendApp(config::Options options, QObject *parent = nullptr);
    ~BackendApp() override;

    // Prepares the database, applies migrations and starts listening. Throws std::runtime_error / db::DbError.
    // With --init-only it stops after creating the cluster.
    void start();
    // Stops taking connections and websockets, answers the requests already received (waiting at most
    // `timeoutMs`), closes the connections once their answers are sent, then calls `done`. shutdown() follows.
    void drain(int timeoutMs, std::function<void()> done);
    // Stops listening, closes the pool and stops the managed cluster.
    void shutdown();

    quint16 port() const { return m_port; }
    const config::Options &options() const { return m_options; }
    http::Server &server() { return *m_server; }
    db::ConnectionPool &pool() { return *m_pool; }
    const auth::Gateway &gateway() const { return *m_gateway; }
    // Worker threads for database work (as many as pool connections).
    QThreadPool &workers() { return m_workers; }
    // The administrator's connection (migrations, LISTEN); not for client requests.
    const db::ConnSpec &adminSpec() const { return m_adminSpec; }
    // The login role's connection (requests switch role inside their transaction).
    const db::ConnSpec &loginSpec() const { return m_poolSpec; }
    rest::RestService &rest() { return *m_rest; }
    realtime::RealtimeService &realtime() { return *m_realtime; }
    storage::StorageService &storage() { return *m_storage; }

private:
    void prepareDatabase();
    void pruneOutbox();
    // The managed server ended under the back end: start it again, or stop the back end when it cannot be.
    void onClusterExit(const QString &how);
    void restartCluster();

    config::Options m_options;
    config::Secrets m_secrets;
    std::unique_ptr<db::ManagedCluster> m_cluster;
    db::ConnSpec m_adminSpec;
    db::ConnSpec m_poolSpec;
    std::unique_ptr<db::ConnectionPool> m_pool;
    std::unique_ptr<auth::Gateway> m_gateway;
    std::unique_ptr<http::Server> m_server;
    std::unique_ptr<rest::RestService> m_rest;
    std::unique_ptr<realtime::RealtimeService> m_realtime;
    std::unique_ptr<storage::StorageService> m_storage;
    QThreadPool m_workers;
    quint16 m_port = 0;
    QTimer m_pruneTimer;
    QList<qint64> m_clusterExits; // when the managed server ended unexpectedly (ms since the epoch)
    int m_restartTries = 0;
};

} // namespace backend::app
