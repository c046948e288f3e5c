#pragma once
// HS256 JSON Web Tokens: signing and verification with one shared secret.
#include <QByteArray>
#include <QString>
#include <velico/Json.h>

namespace backend::auth {

QByteArray base64UrlEncode(const QByteArray &bytes);
// Decodes base64url without padding; returns false on characters outside the alphabet.
bool base64UrlDecode(const QByteArray &text, QByteArray &out);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);

// Signs the claims with the secret ({"alg":"HS256","typ":"JWT"} header).
QByteArray signJwt(const Json &claims, const QByteArray &secret);

struct JwtResult {
    enum class Status { Ok, Invalid, ClaimsRejected };
    Status status = Status::Invalid;
    std::string error; // why the token was refused
    Json claims;       // on success
    bool ok() const { return status == Status::Ok; }
};

// Verifies signature, algorithm and the time claims (exp, nbf, iat) against `nowSecs` with `leewaySecs`.
JwtResult verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs, int leewaySecs = 30);
// The checks of the claims alone (types, times, role), for claims whose signature was verified before.
JwtResult checkClaims(Json claims, qint64 nowSecs, int leewaySecs = 30);

} // namespace backend::auth
