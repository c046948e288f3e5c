#pragma once
// /rest/v1: gateway checks, then parse → plan → SQL → one transaction under the request's role → response.
// Requests run on the worker pool; the schema cache is shared and replaced whole on reload.
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include "auth/Gateway.h"
#include "db/ConnectionPool.h"
#include "db/PgListener.h"
#include "http/Server.h"
#include "rest/Planner.h"
#include "schema/SchemaCache.h"

namespace backend::rest {

class RestService : public QObject {
    Q_OBJECT
public:
    RestService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers, db::ConnSpec adminSpec);
    ~RestService() override;

    http::Server::Handler handler();
    // Handles one request synchronously (on a worker thread).
    http::HttpResponse handle(const http::HttpRequest &request);

    // Loads the schema cache now. Throws db::DbError.
    void reloadSchema();
    // Reloads on NOTIFY pgrst, 'reload schema' (sent by the DDL event trigger); listens again after the
    // database has gone away. Throws db::DbError when the first LISTEN fails.
    void listenForReloads();
    std::shared_ptr<const schema::SchemaCache> schema() const;

    long long maxRows = 1000;

private:
    http::HttpResponse execute(const http::HttpRequest &request, const auth::AuthContext &auth, bool mayReload);
    bool reloadIfCatalogChanged();
    void relisten();

    db::ConnectionPool &m_pool;
    const auth::Gateway &m_gateway;
    QThreadPool &m_workers;
    db::ConnSpec m_adminSpec;
    mutable QMutex m_schemaMutex;
    std::shared_ptr<const schema::SchemaCache> m_schema;
    QMutex m_reloadMutex;
    std::unique_ptr<db::PgConnection> m_reloadConn;
    std::unique_ptr<db::PgListener> m_listener;
    qint64 m_lastBlindReload = 0; // without a catalog counter, reload on a miss at most once a second
};

} // namespace backend::rest
