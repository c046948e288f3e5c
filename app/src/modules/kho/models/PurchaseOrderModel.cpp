/*
 * Turns JSON rows into a goods-received note and its lines through a RowReader made for the row's
 * table. The note's reader runs the line's reader on each element of `__items`, so one unreadable
 * line fails the whole note.
 */
#include "modules/kho/models/PurchaseOrderModel.h"

#include "core/models/RowReader.h"

namespace app {

PurchaseItemModel PurchaseItemModel::fromMap(const Json &row) {
    const RowReader r(row, "purchase_items");
    PurchaseItemModel m;
    m.id = r.requiredText("id");
    m.productId = r.text("product_id", QString());
    m.productName = r.text("product_name", QString());
    m.quantity = r.number("quantity");
    m.unitCost = r.number("unit_cost");
    m.subtotal = r.number("subtotal");
    return m;
}

PurchaseOrderModel PurchaseOrderModel::fromMap(const Json &row) {
    const RowReader r(row, "purchase_orders");
    PurchaseOrderModel m;
    m.id = r.requiredText("id");
    m.poNumber = r.text("po_number", QString());
    m.supplierId = r.optionalText("supplier_id");
    m.supplierName = r.optionalText("supplier_name");
    // The fallback is the member's own default, so a missing status reads as "received".
    m.status = r.text("status", m.status);
    m.totalAmount = r.number("total_amount");
    m.note = r.optionalText("note");
    m.createdAt = r.text("created_at", QString());
    m.invoiceImageUrl = r.optionalText("invoice_image_url");
    const auto items = row.find("__items");
    // A row without the key, or with something other than an array there, gives a note with no
    // lines.
    if (items != row.end() && items->is_array())
        for (const Json &item : *items) m.items.append(PurchaseItemModel::fromMap(item));
    return m;
}

} // namespace app
