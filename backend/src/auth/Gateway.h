#pragma once
// The gateway in front of REST and realtime: the API key check and the Bearer token that decides the role.
#include <QHash>
#include <QMutex>
#include <functional>
#include <string>
#include "http/HttpTypes.h"

namespace backend::auth {

// Who a request runs as: the database role and the verified claims (with "role" filled in).
struct AuthContext {
    std::string role;
    Json claims = Json::object();
    bool isAnon() const { return role == "anon"; }
};

struct KeySet {
    QByteArray jwtSecret;
    QByteArray anonKey;
    QByteArray serviceKey;
};

class Gateway {
public:
    explicit Gateway(KeySet keys);

    // Throws ApiError 401 when the `apikey` header (or query parameter, or `x-api-key`) is missing or unknown.
    void requireApiKey(const http::HttpRequest &request) const;
    // The role of the request from its Bearer token; no token means anon. Throws ApiError 401 on a bad token.
    AuthContext authenticate(const http::HttpRequest &request) const;
    // Verifies a token given outside the headers (e.g. a realtime access_token).
    AuthContext authenticateToken(const QByteArray &token) const;

    const KeySet &keys() const { return m_keys; }
    // Seconds since the epoch; replaceable in tests.
    std::function<qint64()> clock;

private:
    KeySet m_keys;
    // Claims of tokens whose signature was verified (the same token comes with every request of a client);
    // their times are checked again on each use.
    mutable QMutex m_verifiedMutex;
    mutable QHash<QByteArray, Json> m_verified;
};

} // namespace backend::auth
