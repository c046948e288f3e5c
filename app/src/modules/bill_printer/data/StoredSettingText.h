#pragma once
// A store setting kept as one text in two places: this device's copy for the store (preference key + "@" +
// store id; the key alone when no store is known) and the store's app_settings row. Receipt and kitchen-ticket
// templates and the printer configuration are stored this way. The row is the record: this device's copy
// follows it, and a save the row did not take leaves both as they were.
//
//   StoredSettingText::Keys keys{"bill_blocks_v2_cashier", "vl_bill_template_cashier"};
//   auto loaded = co_await StoredSettingText::load(keys, store, accept);
//   SaveOutcome out = co_await StoredSettingText::save(keys, store, text);
#include "modules/bill_printer/data/SaveOutcome.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class StoredSettingText {
public:
    struct Keys {
        QString local; // preference key, before the store suffix
        QString row;   // app_settings key
    };
    // The text to keep for a candidate (possibly rewritten, e.g. with a secret taken out), or none when the
    // candidate is unusable.
    using Accept = std::function<std::optional<QString>(const QString &candidate)>;

    struct Loaded {
        std::optional<QString> text;         // the accepted text; none: use the default
        std::optional<QString> backendError; // why the row could not be read or rewritten
    };

    static QString localKey(const QString &key, const std::optional<QString> &store);

    // Reads the local copy L and, with a store, the row R (the request names the store). A usable R replaces L
    // (written to the preference when it differs; when `accept` rewrote it, the row is rewritten too); an
    // unusable R leaves L in place and in use. Never fails: preference and back-end failures are swallowed
    // (the latter reported in `backendError`).
    static QCoro::Task<Loaded> load(Keys keys, std::optional<QString> store, Accept accept);

    // This device's copy alone, accepted (none when missing or unusable); never fails.
    static QCoro::Task<std::optional<QString>> loadLocal(Keys keys, std::optional<QString> store, Accept accept);

    // With a store: the row, then (once the row took it) the local copy, best effort; a row not written leaves
    // both as they were (SaveOutcome::notSaved). Without: the local copy alone (localOnly; its failure is thrown).
    static QCoro::Task<SaveOutcome> save(Keys keys, std::optional<QString> store, QString text);

    // A change of the store's row made from the row itself, so that two devices changing different parts of one
    // record keep both: `change` gets the row's text (none: no row) and gives the new text, which is written only
    // over the row it was made from; when the row changed in between, the change is made again from the newer
    // row (a few times). The local copy gets the stored text, and only then. Never fails: `text` and `rowId` are
    // what the row now holds (none when nothing was written: `outcome` is notSaved and says why).
    using Change = std::function<QString(const std::optional<QString> &stored)>;
    struct Updated {
        SaveOutcome outcome;
        std::optional<QString> text;
        QString rowId;
    };
    static QCoro::Task<Updated> update(Keys keys, QString store, Change change);

    // This device's copy only (best effort: a failure is swallowed).
    static QCoro::Task<> writeLocal(Keys keys, std::optional<QString> store, QString text);

    // The text "Chưa chọn quán" of a save without store.
    static QString noStoreReason() { return QStringLiteral("Chưa chọn quán"); }
};

// The store the template of a cell or a print belongs to: `sessionStore` when it names one, else the current
// store of StoreAuthService (the preferences). Empty ids count as none.
QCoro::Task<std::optional<QString>> resolveStore(std::optional<QString> sessionStore);

} // namespace app::bill_printer
