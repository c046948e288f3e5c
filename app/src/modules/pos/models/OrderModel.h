#pragma once
// An `orders` row and an `order_items` row as read back (the recent orders sheet, the checkout's receipt).
#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

struct OrderModel {
    QString id;
    QString orderNumber; // empty when absent
    std::optional<QString> customerName;
    double subtotal = 0;
    double discount = 0;
    double totalAmount = 0;
    double loyaltyPtsEarned = 0;
    double loyaltyPtsUsed = 0;
    QString paymentMethod = QStringLiteral("cash");
    QString status = QStringLiteral("completed");
    std::optional<QString> note;
    QString createdAt; // ISO-8601 text as stored; empty when absent

    // The creation instant (invalid when the text does not read as one).
    QDateTime createdInstant() const;

    // Throws RowFormatError when `id` is not text, when store_id, customer_id, payment_method, status, note or
    // created_at is not text, or subtotal, discount, loyalty_pts_earned, loyalty_pts_used or total_amount is not
    // a number (each may be absent).
    static OrderModel fromMap(const Json &row);
    bool operator==(const OrderModel &) const = default;
};

struct OrderItemModel {
    QString id;
    QString name;        // product_name, else name
    double quantity = 0; // quantity, else qty
    double costPrice = 0;
    double subtotal = 0;

    // Throws RowFormatError when `id` or order_id is not text, product_id is not text or unit_price not a number.
    static OrderItemModel fromMap(const Json &row);
    bool operator==(const OrderItemModel &) const = default;
};

} // namespace app
