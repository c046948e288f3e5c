/*
 * Converts the dialog's answer to and from a JSON map and works out the net amount. toMap() and
 * fromMap() must use the same keys, or a value silently falls back to its default.
 */
#include "modules/ban/checkout/TableCheckoutResult.h"

#include <algorithm>

namespace app::ban {

namespace {

Json textOrNull(const std::optional<QString> &s) { return s ? Json(s->toStdString()) : Json(nullptr); }

// Null, missing and non-text values all give none, so the nulls toMap() writes come back as none.
std::optional<QString> textAt(const Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

double numberAt(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : 0;
}

} // namespace

Json TableCheckoutResult::toMap() const {
    return Json{{"pay", pay.toStdString()}, {"customerId", textOrNull(customerId)}, {"ptsUsed", ptsUsed},
                {"discount", discount},    {"couponCode", textOrNull(couponCode)}, {"surcharge", surcharge}};
}

TableCheckoutResult TableCheckoutResult::fromMap(const Json &map) {
    TableCheckoutResult r;
    if (!map.is_object()) return r;
    r.pay = textAt(map, "pay").value_or(QStringLiteral("cash"));
    r.customerId = textAt(map, "customerId");
    // The cast drops a fraction: 12.9 becomes 12 points.
    r.ptsUsed = int(numberAt(map, "ptsUsed"));
    r.discount = numberAt(map, "discount");
    r.couponCode = textAt(map, "couponCode");
    r.surcharge = numberAt(map, "surcharge");
    return r;
}

// With items of 50000 and a discount of 80000 this is 0, not -30000.
double TableCheckoutResult::netAmount(double itemsTotal) const { return std::max(0.0, itemsTotal - discount); }

} // namespace app::ban
