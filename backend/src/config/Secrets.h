#pragma once
// The deployment's secrets, kept in the data folder: the JWT secret (made on first start), the anon and service
// keys signed with it, and the password of the database login role. Files holding secrets are mode 0600.
#include <QByteArray>
#include <QString>

namespace backend::config {

struct Secrets {
    QByteArray jwtSecret;
    QByteArray anonKey;     // public; also written to <data>/anon_key for scripts
    QByteArray serviceKey;  // <data>/service_key, 0600
    QByteArray authenticatorPassword;

    // Reads the secrets or makes the missing ones. Throws std::runtime_error.
    static Secrets loadOrCreate(const QString &dataDir, const QString &jwtSecretFile);
};

// Writes a file atomically with the given mode (the mode is set before any byte is written).
void writeFileWithMode(const QString &path, const QByteArray &data, int mode);
QByteArray randomHex(int bytes);

} // namespace backend::config
