#pragma once
// `TableCheckoutResult`: what the checkout dialog hands back when confirmed — the method, the customer, the
// points spent, the discount (points value + voucher), the voucher's code and the surcharge.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::ban {

struct TableCheckoutResult {
    QString pay = QStringLiteral("cash"); // "cash", "transfer" or "card"
    std::optional<QString> customerId;
    int ptsUsed = 0;
    double discount = 0;
    std::optional<QString> couponCode;
    double surcharge = 0;

    // Exactly the keys "pay", "customerId", "ptsUsed", "discount", "couponCode", "surcharge" (nulls included).
    Json toMap() const;
    // Missing values take their defaults ("cash", none, 0).
    static TableCheckoutResult fromMap(const Json &map);
    // The items total less the discount, never below 0 (without the surcharge).
    double netAmount(double itemsTotal) const;

    bool operator==(const TableCheckoutResult &) const = default;
};

} // namespace app::ban
