#pragma once
// One request = one transaction that first switches to the request's role and publishes the request to SQL
// (request.jwt.claims, request.method, request.path, request.headers), so row-level security written for the
// hosted service sees the same settings. Used by REST and storage.
#include <QString>
#include "auth/Gateway.h"
#include "db/PgConnection.h"
#include "http/HttpTypes.h"

namespace backend::db {

struct RequestSettings {
    std::string role;
    Json claims = Json::object();
    QByteArray method;
    QString path;                   // the path after the service prefix, e.g. "/orders"
    Json headers = Json::object();  // lower-cased names, cookie left out; x-real-ip is the client's address

    static RequestSettings from(const http::HttpRequest &request, const auth::AuthContext &auth, const QString &path);
};

// The headers of a request as the JSON object published in request.headers.
Json headersJson(const http::HeaderList &headers);

// The transaction costs no round trip of its own: BEGIN and the settings go to the server in one pipeline with
// the first statement, and execAndCommit() sends the COMMIT with it too. Statements are prepared on the
// connection (see PgConnection::pipeline), so repeated requests skip parsing and planning.
class RequestTransaction {
public:
    // BEGIN (READ ONLY or READ WRITE) and the per-request settings, sent with the first statement.
    RequestTransaction(PgConnection &conn, const RequestSettings &settings, bool readOnly);
    ~RequestTransaction();
    RequestTransaction(const RequestTransaction &) = delete;
    RequestTransaction &operator=(const RequestTransaction &) = delete;

    // Runs a statement. Throws DbError (the transaction is then rolled back by rollback() or the destructor).
    PgResult exec(const QByteArray &sql, const Params &params = {});
    // Runs a statement and commits, in the same round trip.
    PgResult execAndCommit(const QByteArray &sql, const Params &params = {});
    // Both do nothing once the transaction has ended.
    void commit();
    void rollback();
    PgConnection &connection() { return m_conn; }

    // The pipeline of a transaction that runs one statement and commits, for a caller that sends it itself (the
    // same as execAndCommit() as the first statement); the statement's result is at kCommittedStatementResult.
    static QList<PgConnection::Step> committedStatement(const RequestSettings &settings, bool readOnly,
                                                        const QByteArray &sql, const Params &params);
    static constexpr qsizetype kCommittedStatementResult = 1;

private:
    PgResult run(const QByteArray &sql, const Params &params, bool commit);

    PgConnection &m_conn;
    Params m_settings; // of the statement that publishes the settings
    bool m_readOnly;
    bool m_begun = false; // BEGIN has been sent
    bool m_open = true;
};

} // namespace backend::db
