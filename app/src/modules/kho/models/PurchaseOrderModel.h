#pragma once
// A goods-received note with its lines, a stored line, and a line handed to the note's writing.
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <optional>

namespace app {

// One line given to KhoRepository::createPurchaseOrder.
struct PurchaseOrderLine {
    QString productId;
    QString productName; // copied into the note's line
    QString unit;        // the product's unit; not stored
    double quantity = 0; // in the product's unit, above 0
    double unitCost = 0; // đồng per unit, 0 or more
};

// One row of `purchase_items`.
struct PurchaseItemModel {
    QString id;
    QString productId;   // "" when missing
    QString productName; // "" when missing
    double quantity = 0;
    double unitCost = 0;
    double subtotal = 0;

    bool operator==(const PurchaseItemModel &) const = default;

    static PurchaseItemModel fromMap(const Json &row);
};

// One row of `purchase_orders` with its lines. Statuses: "received", then possibly "cancelled" (final).
struct PurchaseOrderModel {
    QString id;
    QString poNumber; // "PO-yyMMdd-XXXX"; "" when missing
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    QString status = QStringLiteral("received");
    double totalAmount = 0;
    std::optional<QString> note;
    QString createdAt; // ISO-8601 as stored; "" when missing
    std::optional<QString> invoiceImageUrl;
    QList<PurchaseItemModel> items;

    bool operator==(const PurchaseOrderModel &) const = default;

    bool isCancelled() const { return status == QLatin1String("cancelled"); }

    // The note's lines come under the key "__items" (the `purchase_items` rows, which readers add to a copy of
    // the note's row; it never goes to the back end). Throws RowFormatError for an unreadable row or line.
    static PurchaseOrderModel fromMap(const Json &row);
};

} // namespace app
