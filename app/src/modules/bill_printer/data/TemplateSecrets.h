#pragma once
// The key of the payment-notification service (a QR block's "sepayApiKey") is never kept in a template text:
// whenever a template is read or saved, a key found in it moves to the store's SecretStore and the block keeps
// an empty "sepayApiKey".
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include <optional>

namespace app::bill_printer {

class TemplateSecrets {
public:
    static QString sepayKeyName() { return QStringLiteral("sepayApiKey"); }

    // Whether a block of the template holds a non-empty key.
    static bool holdsSecret(const BillBlockTemplate &templ);
    // The template without keys; each key found is written to SecretStore(store) first. Throws AppError when the
    // secret store cannot take it (callers then drop the key with withoutSecrets rather than keep it in clear).
    static BillBlockTemplate moveToSecretStore(BillBlockTemplate templ, const std::optional<QString> &store);
    // The template with every key emptied, nothing stored.
    static BillBlockTemplate withoutSecrets(BillBlockTemplate templ);

    // The store's key as the QR settings sheet shows it (none when never entered).
    static std::optional<QString> sepayKey(const std::optional<QString> &store);
    static void setSepayKey(const std::optional<QString> &store, const QString &key);
};

} // namespace app::bill_printer
