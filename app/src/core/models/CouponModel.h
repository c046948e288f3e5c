#pragma once
// A `coupons` row: one voucher of a store. `value` is a percentage for "percent" vouchers and an amount of đồng
// for "fixed" ones; `maxDiscountAmount` caps a percent voucher.
#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

struct CouponModel {
    QString id;
    QString storeId;
    QString code;
    std::optional<QString> description;
    QString discountType = QStringLiteral("percent"); // "percent" or "fixed"
    double value = 0;
    double minOrderAmount = 0;
    std::optional<double> maxDiscountAmount;
    bool isActive = true;
    QDateTime startDate; // invalid: none
    QDateTime endDate;   // invalid: none
    QDateTime createdAt;

    bool isPercent() const { return discountType == QLatin1String("percent"); }
    // Has an end date that lies before `now`.
    bool isExpired(const QDateTime &now) const { return endDate.isValid() && endDate < now; }
    // Active and not expired.
    bool isLive(const QDateTime &now) const { return isActive && !isExpired(now); }

    // Missing is_active reads as true, missing min_order_amount as 0. Throws RowFormatError when a required
    // column (id, store_id, code, discount_type, value, created_at) is missing or a column holds the wrong kind.
    static CouponModel fromMap(const Json &row);
    // The written columns, id to end_date (the back end fills created_at); instants as UTC ISO-8601.
    Json toMap() const;

    bool operator==(const CouponModel &) const = default;
};

} // namespace app
