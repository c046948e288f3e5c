/*
 * Builds and checks tokens of the form header.payload.signature. verifyJwt proves the signature
 * before it parses the payload, then passes the claims to checkClaims, which can also be called
 * alone for claims verified earlier. Refusals come back as a JwtResult whose status separates a
 * bad token from unacceptable claims.
 */
#include "auth/Jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include "http/BoundedJson.h"

namespace backend::auth {

QByteArray base64UrlEncode(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool base64UrlDecode(const QByteArray &text, QByteArray &out) {
    // Without the abort flag Qt skips illegal characters, and different texts would decode to the
    // same bytes. On failure `out` is left untouched.
    auto r = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    out = *r;
    return true;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
         size_t(data.size()), mac, &len);
    return QByteArray(reinterpret_cast<const char *>(mac), int(len));
}

QByteArray signJwt(const Json &claims, const QByteArray &secret) {
    const QByteArray header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64UrlEncode(velico::dumpJson(claims));
    const QByteArray input = header + '.' + payload;
    return input + '.' + base64UrlEncode(hmacSha256(secret, input));
}

namespace {

JwtResult invalid(std::string why) {
    JwtResult r;
    r.status = JwtResult::Status::Invalid;
    r.error = std::move(why);
    return r;
}

JwtResult rejected(std::string why) {
    JwtResult r;
    r.status = JwtResult::Status::ClaimsRejected;
    r.error = std::move(why);
    return r;
}

bool parseObject(const QByteArray &b64, Json &out) {
    QByteArray raw;
    if (!base64UrlDecode(b64, raw)) return false;
    try {
        out = http::parseBoundedJson(raw);
    } catch (const std::exception &) {
        return false;
    }
    return out.is_object();
}

// A numeric date claim; absent is fine, any other type is not.
bool numericClaim(const Json &claims, const char *name, std::optional<double> &out) {
    auto it = claims.find(name);
    // A null claim counts as absent, so `out` stays empty and the caller skips that time check.
    if (it == claims.end() || it->is_null()) return true;
    if (!it->is_number()) return false;
    out = it->get<double>();
    return true;
}

} // namespace

JwtResult verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs, int leewaySecs) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return invalid("Expected 3 parts in JWT; got " + std::to_string(parts.size()));

    Json header;
    if (!parseObject(parts[0], header)) return invalid("JWT cryptographic operation failed");
    // A missing alg yields null here and is refused like any other algorithm, "none" included.
    if (header.value("alg", Json()) != "HS256") return invalid("Wrong or unsupported encoding algorithm");

    QByteArray signature;
    if (!base64UrlDecode(parts[2], signature)) return invalid("JWT cryptographic operation failed");
    // The MAC covers the parts as received, still encoded, so the JSON never has to be serialised
    // again byte for byte.
    const QByteArray expected = hmacSha256(secret, parts[0] + '.' + parts[1]);
    if (signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.constData(), expected.constData(), size_t(expected.size())) != 0)
        return invalid("No suitable key or wrong key type");

    Json claims;
    if (!parseObject(parts[1], claims)) return invalid("JWT cryptographic operation failed");
    return checkClaims(std::move(claims), nowSecs, leewaySecs);
}

JwtResult checkClaims(Json claims, qint64 nowSecs, int leewaySecs) {
    JwtResult r;
    r.claims = std::move(claims);
    std::optional<double> exp, nbf, iat;
    if (!numericClaim(r.claims, "exp", exp) || !numericClaim(r.claims, "nbf", nbf) ||
        !numericClaim(r.claims, "iat", iat))
        return rejected("JWT claims have the wrong type");
    const double now = double(nowSecs);
    // With exp = 1000 and a leeway of 30 the token passes until now = 1029 and is expired at 1030,
    // as 1030 - 30 >= 1000. With nbf or iat = 1000 it passes from now = 970.
    if (exp && now - leewaySecs >= *exp) return rejected("JWT expired");
    if (nbf && now + leewaySecs < *nbf) return rejected("JWT not yet valid");
    if (iat && now + leewaySecs < *iat) return rejected("JWT issued at future");
    auto role = r.claims.find("role");
    // A missing role passes, and Gateway::authenticateToken then takes anon. A null role is
    // refused, unlike a null time claim.
    if (role != r.claims.end() && !role->is_string()) return rejected("The JWT 'role' claim must be a string");

    r.status = JwtResult::Status::Ok;
    return r;
}

} // namespace backend::auth
