/*
 * Decides whether a request may enter and which role it runs as. The API key check and the Bearer
 * check are separate, and neither calls the other. Token checks share a mutex-guarded cache of
 * claims, so a repeated token skips the signature work but still has its times compared with the
 * clock.
 */
#include "auth/Gateway.h"

#include <QDateTime>
#include <openssl/crypto.h>
#include "auth/Jwt.h"
#include "http/ApiError.h"
#include "http/QueryString.h"

namespace backend::auth {

using http::ApiError;

namespace {

// An empty configured key matches nothing. Sizes are compared first because CRYPTO_memcmp reads
// the same number of bytes from both buffers, in a time that does not depend on where they differ.
bool sameKey(const QByteArray &a, const QByteArray &b) {
    return !b.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

ApiError jwtError(const std::string &code, const std::string &message) {
    ApiError e = ApiError::rest(401, code, message);
    const QByteArray desc = QByteArray::fromStdString(message).replace('"', '\'');
    e.withHeader("WWW-Authenticate", "Bearer error=\"invalid_token\", error_description=\"" + desc + "\"");
    return e;
}

} // namespace

Gateway::Gateway(KeySet keys) : m_keys(std::move(keys)) {
    clock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

void Gateway::requireApiKey(const http::HttpRequest &request) const {
    QByteArray key;
    bool found = false;
    // The first source present wins: an empty apikey header is refused even if x-api-key or the
    // query holds a good key.
    if (request.hasHeader("apikey")) {
        key = request.header("apikey");
        found = true;
    } else if (request.hasHeader("x-api-key")) {
        key = request.header("x-api-key");
        found = true;
    } else {
        const auto params = http::parseQuery(request.rawQuery);
        for (const auto &p : params) {
            if (p.first == QLatin1String("apikey")) {
                key = p.second.toUtf8();
                found = true;
                break;
            }
        }
    }
    if (!found || key.isEmpty())
        throw ApiError(401, Json{{"message", "No API key found in request"},
                                 {"hint", "No `apikey` request header or url param was found."}});
    if (!sameKey(key, m_keys.anonKey) && !sameKey(key, m_keys.serviceKey))
        throw ApiError(401, Json{{"message", "Invalid API key"},
                                 {"hint", "Double check your `anon` or `service_role` API key."}});
}

AuthContext Gateway::authenticate(const http::HttpRequest &request) const {
    const QByteArray header = request.header("authorization").trimmed();
    if (header.isEmpty() || !header.toLower().startsWith("bearer")) {
        AuthContext anon;
        anon.role = "anon";
        anon.claims["role"] = "anon";
        return anon;
    }
    return authenticateToken(header.mid(6).trimmed());
}

AuthContext Gateway::authenticateToken(const QByteArray &token) const {
    constexpr qsizetype kMaxVerified = 1024; // then they are forgotten together
    std::optional<Json> known;
    {
        // The lock covers just the lookup and a copy, so verification runs outside it. Two threads
        // may verify the same new token at once; the second insert then replaces equal claims.
        QMutexLocker lock(&m_verifiedMutex);
        auto it = m_verified.constFind(token);
        if (it != m_verified.constEnd()) known = *it;
    }
    const JwtResult r = known ? checkClaims(std::move(*known), clock()) : verifyJwt(token, m_keys.jwtSecret, clock());
    if (!known && r.ok()) {
        QMutexLocker lock(&m_verifiedMutex);
        if (m_verified.size() >= kMaxVerified) m_verified.clear();
        m_verified.insert(token, r.claims);
    }
    if (!r.ok()) throw jwtError(r.status == JwtResult::Status::Invalid ? "PGRST301" : "PGRST303", r.error);

    AuthContext ctx;
    ctx.claims = r.claims;
    ctx.role = r.claims.value("role", std::string("anon"));
    // The cache is filled before this check, so a token with an unknown role may be cached, yet it
    // is refused on each use.
    if (ctx.role != "anon" && ctx.role != "authenticated" && ctx.role != "service_role")
        throw ApiError::rest(401, "22023", "role \"" + ctx.role + "\" does not exist");
    ctx.claims["role"] = ctx.role;
    return ctx;
}

} // namespace backend::auth
