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

class RequestTransaction {
public:
    // BEGIN (READ ONLY or READ WRITE) and the per-request settings. Throws DbError.
    RequestTransaction(PgConnection &conn, const RequestSettings &settings, bool readOnly);
    ~RequestTransaction();
    RequestTransaction(const RequestTransaction &) = delete;
    RequestTransaction &operator=(const RequestTransaction &) = delete;

    PgResult exec(const QByteArray &sql, const Params &params = {});
    void commit();
    void rollback();
    PgConnection &connection() { return m_conn; }

private:
    PgConnection &m_conn;
    bool m_open = false;
};

} // namespace backend::db
