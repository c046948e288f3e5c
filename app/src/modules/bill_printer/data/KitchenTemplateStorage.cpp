// Loading and saving a kitchen station's ticket template (KitchenTicketTemplate::load / save). Unlike the
// receipt template, nothing here prints a line.
#include "modules/bill_printer/data/StoredSettingText.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

namespace app::bill_printer {

namespace {

// A text is usable when both parseJson and fromMap take it. A std::exception from either becomes
// nullopt, so a damaged text sends load to its next source instead of failing it.
std::optional<KitchenTicketTemplate> parse(const QString &text) {
    try {
        return KitchenTicketTemplate::fromMap(velico::parseJson(text.toUtf8()));
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// The same key names the preference and the row. It is built from the station, so load and save
// must be given the same station to meet on one record.
StoredSettingText::Keys keys(const QString &station) {
    const QString key = KitchenTicketTemplate::storageKey(station);
    return {key, key};
}

} // namespace

QCoro::Task<KitchenTicketTemplate> KitchenTicketTemplate::load(QString station, std::optional<QString> storeId) {
    const std::optional<QString> store = co_await resolveStore(storeId);
    // Only tests that the text parses and returns it unchanged, so loading a ticket template never
    // causes the row to be rewritten.
    const StoredSettingText::Accept accept = [](const QString &text) -> std::optional<QString> {
        if (!parse(text)) return std::nullopt;
        return text;
    };
    const StoredSettingText::Loaded loaded = co_await StoredSettingText::load(keys(station), store, accept);
    if (loaded.text) {
        if (std::optional<KitchenTicketTemplate> t = parse(*loaded.text)) co_return *t;
    }
    // Reached when neither the row nor the copy is usable; the station's default is answered but
    // not stored.
    co_return stationDefault(station);
}

QCoro::Task<SaveOutcome> KitchenTicketTemplate::save(KitchenTicketTemplate templ, QString station,
                                                     std::optional<QString> storeId) {
    const std::optional<QString> store = co_await resolveStore(storeId);
    const QString text = templ.toJsonText();
    co_return co_await StoredSettingText::save(keys(station), store, text);
}

} // namespace app::bill_printer
