#pragma once
// A service-account key (the standard JSON key text) and the signed assertion that trades it for an access
// token: an RS256 JWT {iss: client_email, scope, aud: token endpoint, iat, exp = iat + 1 h}.
#include <velico/Json.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace app {

struct ServiceAccountKey {
    QString clientEmail;
    QString privateKeyId;
    QByteArray privateKeyPem;
    QString tokenUri;

    // Throws DriveError when client_email or private_key is missing.
    static ServiceAccountKey fromMap(const Json &map);
};

// The compact JWT ("header.claims.signature", base64url without padding). Throws DriveError when the key
// cannot be read or signing fails.
QByteArray signedAssertion(const ServiceAccountKey &key, const QString &scope, const QString &audience,
                           const QDateTime &now);

} // namespace app
