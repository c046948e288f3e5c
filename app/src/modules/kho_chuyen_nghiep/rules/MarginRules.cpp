/*
 * Turns a cost and a price into the texts, colours and bar shares of the recipe screens. The
 * badge, the detail band and the profit bar all start from marginOf, so they agree on when a price
 * counts as missing; the food-cost functions repeat the same test. Bands are tested from the
 * highest down, so the order of the comparisons matters.
 */
#include "modules/kho_chuyen_nghiep/rules/MarginRules.h"

#include "core/utils/DecimalText.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"

#include <algorithm>
#include <cmath>

namespace app::khopro {

std::optional<double> marginOf(double cost, double price) {
    // Written as a negated comparison so that a NaN price also counts as no price.
    if (!(price > 0)) return std::nullopt;
    return (price - cost) / price;
}

MarginBadge cardBadge(double cost, double price) {
    const std::optional<double> m = marginOf(cost, price);
    if (!m) return {QStringLiteral("Chưa gắn giá"), palette::grey};
    const QRgb color = *m >= 0.6 ? palette::green : *m >= 0.3 ? palette::amber : palette::red;
    return {roundedDecimalText(*m * 100, 0) + QStringLiteral("% lãi"), color};
}

QString cardFoodCostText(double cost, double price) {
    if (!(price > 0)) return {};
    return roundedDecimalText(cost / price * 100, 0) + QStringLiteral("%");
}

double cardFoodCostShare(double cost, double price) {
    if (!(price > 0)) return 0;
    const double f = cost / price;
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

std::optional<MarginBadge> detailBand(double cost, double price) {
    const std::optional<double> m = marginOf(cost, price);
    if (!m) return std::nullopt;
    if (*m >= 0.6) return MarginBadge{QStringLiteral("✦ Xuất sắc"), palette::green};
    if (*m >= 0.4) return MarginBadge{QStringLiteral("✓ Tốt"), palette::green};
    if (*m >= 0.3) return MarginBadge{QStringLiteral("⚠ Trung bình"), palette::amber};
    return MarginBadge{QStringLiteral("✗ Cần xem lại"), palette::red};
}

QString percentOneDecimal(double share) { return roundedDecimalText(share * 100, 1) + QStringLiteral("%"); }

BarSplit profitBarSplit(double cost, double price) {
    const std::optional<double> m = marginOf(cost, price);
    if (!m) return {};
    const auto part = [](double share) {
        const double whole = roundHalfAway(share * 100, 0);
        // Converting a non-finite double to int is undefined, so an infinite share is mapped to an
        // end of the bar by its sign, and NaN to 1.
        if (!std::isfinite(whole)) return share > 0 ? 99 : 1;
        return int(std::clamp(whole, 1.0, 99.0));
    };
    // Each part is rounded on its own, so they need not add up to 100: shares of 0.125 and 0.875
    // give 13 : 88.
    return {part(cost / price), part(*m)};
}

MarginBadge servingsBadge(double servings, const QString &servingUnit) {
    const double whole = std::isfinite(servings) ? std::floor(servings) : 0;
    // The colour follows the exact value: 5.4 servings read "5" yet are green.
    return {roundedDecimalText(whole, 0) + QLatin1Char(' ') + servingUnit,
            servings > 5 ? palette::green : palette::amber};
}

QString detailQuantityText(double quantity) {
    const bool whole = std::isfinite(quantity) && std::trunc(quantity) == quantity;
    return roundedDecimalText(quantity, whole ? 0 : 1);
}

} // namespace app::khopro
