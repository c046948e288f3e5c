#pragma once
// The cashier's receipt template: a paper size ("58mm", "80mm" or "a4") and the blocks in print order.
// Stored as the JSON text {"paper", "blocks"} in the store's app_settings row "vl_bill_template_cashier" and,
// per store, in the local preference "bill_blocks_v2_cashier@<store id>".
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/models/BillBlock.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

struct BillBlockTemplate {
    QList<BillBlock> blocks;
    QString paperSize = QStringLiteral("80mm");

    // "80mm" paper and the fifteen default blocks, each with a new id.
    static BillBlockTemplate defaultTemplate();

    struct Changes {
        std::optional<QList<BillBlock>> blocks;
        std::optional<QString> paperSize;
    };
    BillBlockTemplate copyWith(const Changes &changes) const;

    // Whether the template holds a block of `type` (enabled or not).
    bool hasType(BillBlockType type) const;
    int enabledCount() const;
    // Printable page width in millimetres: 48 for "58mm", 210 for "a4", 70 otherwise.
    double pageWidthMm() const;

    Json toJson() const;
    QString toJsonText() const;
    // The stored object: "paper" (absent: "80mm") and "blocks" (absent: none), each read by BillBlock::fromJson.
    // Throws RowFormatError for a member of another kind. An empty block list is returned as it is.
    static BillBlockTemplate fromJson(const Json &json);
    // Parses the text; none when it is not a template or holds no block (callers then use the default).
    // A failure is printed as "[BillTemplate] parse error: " + reason.
    static std::optional<BillBlockTemplate> parseStored(const QString &text);

    // The store's template: the back end's copy when it can be read and is a template, else this device's copy
    // for the store, else the default. A key of the payment-notification service found in it is moved to the
    // store's SecretStore before anything is cached. Never fails. No store id: StoreAuthService's.
    static QCoro::Task<BillBlockTemplate> load();
    static QCoro::Task<BillBlockTemplate> load(std::optional<QString> storeId);
    // Writes this device's copy for the store (a failure there is thrown), then the store's row; the outcome
    // tells whether the row was written. No store id: StoreAuthService's; none at all: local only.
    static QCoro::Task<SaveOutcome> save(BillBlockTemplate templ, std::optional<QString> storeId);

    static QString localKey() { return QStringLiteral("bill_blocks_v2_cashier"); }
    static QString settingsKey() { return QStringLiteral("vl_bill_template_cashier"); }

    bool operator==(const BillBlockTemplate &) const = default;
};

} // namespace app::bill_printer
