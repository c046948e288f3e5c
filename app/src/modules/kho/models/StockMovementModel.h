#pragma once
// One row of the stock journal `stock_movements` (rows are only ever added, by the back end's functions), and
// the reason words it uses.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app {

namespace StockMovementReason {
inline const QString purchase = QStringLiteral("purchase");              // goods received, quick receipt (+)
inline const QString cancelPurchase = QStringLiteral("cancel_purchase"); // a cancelled note (−)
inline const QString adjustment = QStringLiteral("adjustment");          // manual adjustment (±)
inline const QString waste = QStringLiteral("waste");
inline const QString damaged = QStringLiteral("damaged");
inline const QString transfer = QStringLiteral("transfer");
inline const QString sale = QStringLiteral("sale");             // checkouts, recipe ingredients of a sale (−)
inline const QString loss = QStringLiteral("loss");             // dishes cancelled after the kitchen (−)
inline const QString production = QStringLiteral("production"); // ingredients of a production order (−)
} // namespace StockMovementReason

struct StockMovementModel {
    QString id;
    QString productId; // "" when missing
    double delta = 0;  // signed, rounded to 3 decimals by the writer
    QString reason;    // "" when missing
    std::optional<QString> note;
    QString createdAt; // ISO-8601 as stored; "" when missing

    bool operator==(const StockMovementModel &) const = default;

    // Throws RowFormatError when `id` is not text or a column holds the wrong kind of value.
    static StockMovementModel fromMap(const Json &row);
};

} // namespace app
