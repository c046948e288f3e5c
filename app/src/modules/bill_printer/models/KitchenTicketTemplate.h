#pragma once
// The layout of one kitchen station's tickets ("bepNong" hot kitchen, "bepBar" bar). Stored as a JSON object
// with thirteen members in field order under "vl_kitchen_ticket_template_<station>" (app_settings row; the
// local copy per store under that key + "@" + store id).
#include "modules/bill_printer/data/SaveOutcome.h"

#include <velico/Json.h>

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

struct KitchenTicketTemplate {
    QString paperSize = QStringLiteral("80mm");       // "paper"
    QString headerText = QStringLiteral("PHIẾU BẾP"); // "header"
    bool showOrderNumber = true;                      // "orderNo"
    bool showDateTime = true;                         // "datetime"
    bool showTableName = true;                        // "table"
    bool showNote = true;                             // "note"
    bool showDivider = true;                          // "divider"
    int headerFontSize = 18;                          // "hfont"
    int tableFontSize = 16;                           // "tfont"
    int itemFontSize = 14;                            // "ifont"
    int qtyFontSize = 22;                             // "qfont"
    bool boldItemName = true;                         // "bold"
    bool showWaiterName = true;                       // "waiter"

    // The station's default: "PHIẾU NƯỚC" for "bepBar", "PHIẾU BẾP" for every other key.
    static KitchenTicketTemplate stationDefault(const QString &station);

    struct Changes {
        std::optional<QString> paperSize, headerText;
        std::optional<bool> showOrderNumber, showDateTime, showTableName, showNote, showDivider;
        std::optional<int> headerFontSize, tableFontSize, itemFontSize, qtyFontSize;
        std::optional<bool> boldItemName, showWaiterName;
    };
    KitchenTicketTemplate copyWith(const Changes &changes) const;

    Json toMap() const;
    QString toJsonText() const;
    // Missing members take the field defaults above ("PHIẾU BẾP" for every station); a member of another kind
    // (a real where a size is expected, 18.0 included) throws RowFormatError.
    static KitchenTicketTemplate fromMap(const Json &map);

    // The stored template of the station for the store (the back end's copy when usable, else this device's),
    // else the station default. Never fails. No store id: StoreAuthService's.
    static QCoro::Task<KitchenTicketTemplate> load(QString station, std::optional<QString> storeId = std::nullopt);
    // This device's copy first (its failure is thrown), then the store's row.
    static QCoro::Task<SaveOutcome> save(KitchenTicketTemplate templ, QString station,
                                         std::optional<QString> storeId = std::nullopt);

    static QString storageKey(const QString &station) {
        return QStringLiteral("vl_kitchen_ticket_template_") + station;
    }

    bool operator==(const KitchenTicketTemplate &) const = default;
};

} // namespace app::bill_printer
