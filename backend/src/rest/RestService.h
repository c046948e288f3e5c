#pragma once
// /rest/v1: gateway checks, then parse → plan → SQL → one transaction under the request's role → response.
// Requests that need one round trip are sent from the request thread and answered from its event loop; the
// others run on the worker pool. The schema cache is shared and replaced whole on reload.
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <variant>
#include "auth/Gateway.h"
#include "db/ConnectionPool.h"
#include "db/PgListener.h"
#include "db/RequestTransaction.h"
#include "http/Server.h"
#include "rest/Planner.h"
#include "schema/SchemaCache.h"

namespace backend::rest {

class RestService : public QObject {
    Q_OBJECT
public:
    RestService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers, db::ConnSpec adminSpec);
    ~RestService() override;

    http::InlineHandler handler();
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
    struct Prepared;
    // Requests with bodies up to this size are planned on the request thread and, when they need one round
    // trip and a connection is idle, sent from there; the others go to a worker.
    static constexpr qsizetype kInlineBody = 64 * 1024;

    // Answers through `reply` (nullopt), or hands the request to a worker whose future answers it.
    std::optional<QFuture<http::HttpResponse>> startInline(const http::HttpRequest &request, const http::Reply &reply);
    http::HttpResponse execute(const http::HttpRequest &request, const auth::AuthContext &auth, bool mayReload);
    // Parses, plans and builds the statement; an answer when none is needed. Throws ApiError (SchemaMiss when
    // the schema cache may be stale).
    std::variant<http::HttpResponse, Prepared> prepare(const http::HttpRequest &request, const auth::AuthContext &auth);
    // Runs a prepared request on a pool connection, waiting for it (on a worker).
    http::HttpResponse run(const Prepared &prepared);
    // The response to the statement's result; `tx` is the open transaction, or null once committed.
    static http::HttpResponse finish(const Prepared &prepared, const db::PgResult &result, db::RequestTransaction *tx);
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
