/*
 * Keeps "sepayApiKey" values out of the template text by moving them from the blocks into the
 * platform's SecretStore, opened for the given store. moveToSecretStore stores the value first and
 * then blanks it through withoutSecrets; sepayKey and setSepayKey reach the same entry directly.
 */
#include "modules/bill_printer/data/TemplateSecrets.h"

#include "platform/services/SecretStore.h"

namespace app::bill_printer {

namespace {

bool hasKey(const BillBlock &b) {
    const auto it = b.config.find("sepayApiKey");
    // An empty string counts as no key. That is what withoutSecrets leaves behind, so a stripped
    // template is not taken for one that still needs stripping.
    return it != b.config.end() && !(it->is_string() && it->get<std::string>().empty());
}

platform::SecretStore storeFor(const std::optional<QString> &store) {
    return platform::SecretStore(store.value_or(QString()));
}

} // namespace

bool TemplateSecrets::holdsSecret(const BillBlockTemplate &t) {
    for (const BillBlock &b : t.blocks)
        if (hasKey(b)) return true;
    return false;
}

BillBlockTemplate TemplateSecrets::withoutSecrets(BillBlockTemplate t) {
    for (BillBlock &b : t.blocks)
        if (hasKey(b)) b.config["sepayApiKey"] = "";
    return t;
}

BillBlockTemplate TemplateSecrets::moveToSecretStore(BillBlockTemplate t, const std::optional<QString> &store) {
    for (const BillBlock &b : t.blocks) {
        if (!hasKey(b)) continue;
        const Json &key = b.config.at("sepayApiKey");
        // Only a string can be stored; a value of another type is just blanked below.
        if (key.is_string()) storeFor(store).set(sepayKeyName(), QString::fromStdString(key.get<std::string>()));
    }
    return withoutSecrets(std::move(t));
}

std::optional<QString> TemplateSecrets::sepayKey(const std::optional<QString> &store) {
    return storeFor(store).get(sepayKeyName());
}

void TemplateSecrets::setSepayKey(const std::optional<QString> &store, const QString &key) {
    storeFor(store).set(sepayKeyName(), key);
}

} // namespace app::bill_printer
