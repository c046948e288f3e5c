#pragma once
// Secrets of one scope (a store id) kept encrypted on this device: AES-256-GCM with a random device key.
// The key and each scope's values are files of the data folder readable by the owner only (0600, folder 0700):
// <data>/secrets/device.key and <data>/secrets/<scope>.json ({name: base64(nonce | ciphertext | tag)}).
//
//   SecretStore store(storeId);
//   store.set("sepayApiKey", key);            // an empty value removes the name
//   std::optional<QString> k = store.get("sepayApiKey");
//
// The scope and the name are bound to each value (a value copied into another scope or name does not open).
// Failures throw AppError with the reason in Vietnamese.
#include <QString>
#include <optional>

namespace platform {

class SecretStore {
public:
    // An empty scope is the device's own (no store).
    explicit SecretStore(QString scope);

    std::optional<QString> get(const QString &name) const;
    void set(const QString &name, const QString &value) const;
    void remove(const QString &name) const;

    // <data folder>/secrets (made when missing).
    static QString folder();
    // The file of the scope's values.
    QString file() const;

private:
    QString m_scope;
};

} // namespace platform
