// Loading and saving the receipt template (BillBlockTemplate::load / save).
#include "modules/bill_printer/data/StoredSettingText.h"
#include "modules/bill_printer/data/TemplateSecrets.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include "platform/errors/AppError.h"

#include <QDebug>

namespace app::bill_printer {

namespace {

StoredSettingText::Keys keys() { return {BillBlockTemplate::localKey(), BillBlockTemplate::settingsKey()}; }

// A stored text as it may be kept: a template with at least one block, without the service key.
std::optional<QString> acceptable(const QString &text, const std::optional<QString> &store) {
    // A text that does not parse is refused with nullopt, which sends StoredSettingText::load on
    // to this device's copy and, if that fails too, load to the default template.
    std::optional<BillBlockTemplate> t = BillBlockTemplate::parseStored(text);
    if (!t) return std::nullopt;
    if (!TemplateSecrets::holdsSecret(*t)) return text;
    try {
        // The returned text differs from the stored one, and that difference is what makes
        // StoredSettingText::load write it back over the place it was read from.
        return TemplateSecrets::moveToSecretStore(*t, store).toJsonText();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[BillTemplate] secret store error: ") + platform::errorText(e);
    }
    return TemplateSecrets::withoutSecrets(*t).toJsonText();
}

} // namespace

QCoro::Task<BillBlockTemplate> BillBlockTemplate::load() { return load(std::nullopt); }

QCoro::Task<BillBlockTemplate> BillBlockTemplate::load(std::optional<QString> storeId) {
    const std::optional<QString> store = co_await resolveStore(storeId);
    // The callback holds its own copy of the store, so it does not depend on this coroutine's
    // variables while StoredSettingText::load runs it between awaits.
    const StoredSettingText::Accept accept = [store](const QString &text) { return acceptable(text, store); };
    const StoredSettingText::Loaded loaded = co_await StoredSettingText::load(keys(), store, accept);
    if (loaded.backendError)
        qInfo().noquote() << QStringLiteral("[BillTemplate] load Supabase error: ") + *loaded.backendError;
    if (loaded.text) {
        // Parsed again because the loaded result is text, not a template. When neither the row nor
        // the copy gave a usable text, the default below is answered without being saved.
        if (std::optional<BillBlockTemplate> t = parseStored(*loaded.text)) co_return *t;
    }
    co_return defaultTemplate();
}

QCoro::Task<SaveOutcome> BillBlockTemplate::save(BillBlockTemplate templ, std::optional<QString> storeId) {
    const std::optional<QString> store = co_await resolveStore(storeId);
    // This has to come before toJsonText, because that text goes to both the store's row and this
    // device's copy. Unlike in acceptable, an exception from the secret store is not caught here:
    // it ends the save before the row or the copy is written.
    if (TemplateSecrets::holdsSecret(templ)) templ = TemplateSecrets::moveToSecretStore(templ, store);
    const QString text = templ.toJsonText();
    const SaveOutcome outcome = co_await StoredSettingText::save(keys(), store, text);
    qInfo().noquote() << QStringLiteral("[BillTemplate] saved %1 blocks for station cashier").arg(templ.blocks.size());
    if (!store)
        qInfo().noquote() << QStringLiteral("[BillTemplate] save failed: storeId is null!");
    else if (!outcome.storeWritten)
        qInfo().noquote() << QStringLiteral("[BillTemplate] save Supabase error: ") + outcome.reason;
    co_return outcome;
}

} // namespace app::bill_printer
