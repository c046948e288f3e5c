/*
 * Turns a token into an immutable, shared identity or into the reason why it was refused.
 * checkToken verifies the signature, then the claims in a fixed order, and fills the identity in
 * the Ok case alone.
 */
#include "realtime/Identity.h"

#include "auth/Jwt.h"

namespace backend::realtime {

std::string Identity::userId() const {
    auto it = claims.find("sub");
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::shared_ptr<const Identity> Identity::make(std::string role, Json claims, qint64 exp, QByteArray token) {
    auto id = std::make_shared<Identity>();
    id->role = std::move(role);
    id->claims = std::move(claims);
    id->claimsText = id->claims.dump();
    id->exp = exp;
    id->token = std::move(token);
    // The token and exp are not added on their own, so two tokens share a key when role and claims
    // text match.
    id->m_key = id->role + '\n' + id->claimsText;
    return id;
}

std::string TokenCheck::message() const {
    switch (result) {
    case Result::Ok: return {};
    case Result::Invalid: return "The token provided is not a valid JWT";
    case Result::MissingClaims: return "Fields `role` and `exp` are required in JWT";
    case Result::Expired: return "Token has expired " + std::to_string(expiredSecondsAgo) + " seconds ago";
    case Result::UnknownRole: return "The token's role is not allowed";
    }
    return {};
}

TokenCheck checkToken(const QByteArray &token, const QByteArray &secret, qint64 nowSecs) {
    // Given to verifyJwt so that an old token still passes there and can be reported below as
    // expired, with its age, instead of as invalid.
    constexpr int kNoTimeChecks = 1'000'000'000;
    constexpr int kLeeway = 30;
    TokenCheck check;
    const auth::JwtResult r = auth::verifyJwt(token, secret, nowSecs, kNoTimeChecks);
    if (!r.ok()) return check;
    const Json &claims = r.claims;
    auto role = claims.find("role");
    auto exp = claims.find("exp");
    if (role == claims.end() || !role->is_string() || exp == claims.end() || !exp->is_number()) {
        check.result = TokenCheck::Result::MissingClaims;
        return check;
    }
    const qint64 expSecs = exp->get<qint64>();
    // exp is the first second that no longer counts: with exp 1000, a check at 1000 already fails,
    // as expired 0 seconds ago.
    if (nowSecs >= expSecs) {
        check.result = TokenCheck::Result::Expired;
        check.expiredSecondsAgo = nowSecs - expSecs;
        return check;
    }
    // Leaves with the default result, Invalid. At 1000 an iat of 1030 passes and 1031 does not.
    for (const char *name : {"nbf", "iat"}) {
        auto it = claims.find(name);
        if (it != claims.end() && it->is_number() && double(nowSecs + kLeeway) < it->get<double>()) return check;
    }
    const std::string roleName = role->get<std::string>();
    if (roleName != "anon" && roleName != "authenticated" && roleName != "service_role") {
        check.result = TokenCheck::Result::UnknownRole;
        return check;
    }
    check.result = TokenCheck::Result::Ok;
    check.identity = Identity::make(roleName, claims, expSecs, token);
    return check;
}

} // namespace backend::realtime
