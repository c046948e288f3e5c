/*
 * Reads order and order item rows into plain structs through RowReader, which checks the columns
 * on the way, including some that the structs do not keep.
 */
#include "modules/pos/models/OrderModel.h"

#include "core/models/RowReader.h"

namespace app {

QDateTime OrderModel::createdInstant() const {
    // "2024-05-01T10:00:00+07:00" gives 03:00 UTC; a text without an offset is read as local time.
    const QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : QDateTime();
}

OrderModel OrderModel::fromMap(const Json &row) {
    const RowReader r(row, "orders");
    // Checked only for their type; the values are not stored.
    for (const char *column : {"store_id", "customer_id"}) r.expectText(column);
    OrderModel o;
    o.id = r.requiredText("id");
    o.orderNumber = r.text("order_number", QString());
    o.customerName = r.optionalText("customer_name");
    o.subtotal = r.number("subtotal");
    o.discount = r.number("discount");
    o.totalAmount = r.number("total_amount");
    o.loyaltyPtsEarned = r.number("loyalty_pts_earned");
    o.loyaltyPtsUsed = r.number("loyalty_pts_used");
    o.paymentMethod = r.text("payment_method", QStringLiteral("cash"));
    o.status = r.text("status", QStringLiteral("completed"));
    o.note = r.optionalText("note");
    o.createdAt = r.text("created_at", QString());
    return o;
}

OrderItemModel OrderItemModel::fromMap(const Json &row) {
    const RowReader r(row, "order_items");
    r.requiredText("order_id");
    r.expectText("product_id");
    r.number("unit_price");
    OrderItemModel i;
    i.id = r.requiredText("id");
    // The argument of value_or() is evaluated in any case, so "name" is read even when
    // product_name is present.
    i.name = r.optionalText("product_name").value_or(r.text("name", QString()));
    const auto quantity = row.find("quantity");
    // Only an absent or null quantity falls back to qty: null with qty 2 gives 2, while 0 with qty
    // 2 stays 0.
    i.quantity = quantity != row.end() && !quantity->is_null() ? r.number("quantity") : r.number("qty");
    i.costPrice = r.number("cost_price");
    i.subtotal = r.number("subtotal");
    return i;
}

} // namespace app
