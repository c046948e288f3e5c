#pragma once
// Who a realtime channel acts for: the role and verified claims of its token (the socket's API key, or the
// access_token of the join and of later access_token pushes).
#include <QByteArray>
#include <memory>
#include <string>
#include <velico/Json.h>

namespace backend::realtime {

struct Identity {
    std::string role;       // anon, authenticated or service_role
    Json claims;            // verified claims, "role" filled in
    std::string claimsText; // claims as published to SQL
    qint64 exp = 0;         // seconds since the epoch
    QByteArray token;

    // Channels with equal keys see the same rows.
    const std::string &key() const { return m_key; }
    bool isService() const { return role == "service_role"; }
    std::string userId() const; // the "sub" claim, or empty

    static std::shared_ptr<const Identity> make(std::string role, Json claims, qint64 exp, QByteArray token);

private:
    std::string m_key;
};

struct TokenCheck {
    enum class Result { Ok, Invalid, MissingClaims, Expired, UnknownRole };
    Result result = Result::Invalid;
    std::shared_ptr<const Identity> identity;
    qint64 expiredSecondsAgo = 0;

    bool ok() const { return result == Result::Ok; }
    // "The token provided is not a valid JWT", "Token has expired 3 seconds ago", …
    std::string message() const;
};

// Verifies a realtime token: an HS256 JWT signed with the secret that carries `role` and `exp`, with exp in the
// future (nbf and iat are checked with 30 s of leeway, as REST does).
TokenCheck checkToken(const QByteArray &token, const QByteArray &secret, qint64 nowSecs);

} // namespace backend::realtime
