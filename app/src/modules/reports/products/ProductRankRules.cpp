/*
 * Turns a product's quantity, revenue and rank into the texts, bar share and colours of a ranked
 * card. largestQuantity folds a whole list into one number, which suits rankBarFraction as its
 * divisor. The functions keep no state, so they can be called in any order.
 */
#include "modules/reports/products/ProductRankRules.h"

#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/reports/revenue/RevenuePalette.h"

#include <algorithm>

namespace app::reports {

namespace palette = AppColors::revenue;

QString portionsText(double quantity) { return roundedDecimalText(quantity, 0) + QStringLiteral(" phần"); }

QString averagePerPortionText(double revenue, double quantity) {
    const double average = quantity > 0 ? revenue / quantity : 0;
    return QStringLiteral("TB ") + _fmt(average) + QStringLiteral("/phần");
}

double largestQuantity(const QList<double> &quantities) {
    // Starting at 1 leaves a usable divisor for an empty list or one of zeros. It also means a
    // lone quantity of 0.5 gives 1 here, so its bar fills only half.
    double largest = 1.0;
    for (double q : quantities) largest = std::max(largest, q);
    return largest;
}

double rankBarFraction(double quantity, double largest) {
    // The clamp holds a quantity above `largest` to a full bar and a negative one to an empty bar.
    return largest > 0 ? std::clamp(quantity / largest, 0.0, 1.0) : 0.0;
}

QColor rankBarColor(int rank) {
    switch (rank) {
    case 1:
        return AppColors::color(palette::gold);
    case 2:
        return AppColors::color(AppColors::deepNavy);
    case 3:
        return AppColors::color(AppColors::warmOrange);
    case 4:
        return AppColors::translucent(palette::rankGrey, 77);
    default:
        return AppColors::translucent(palette::rankGrey, 64);
    }
}

QPair<QColor, QColor> medalColors(int rank) {
    switch (rank) {
    case 1:
        return {AppColors::color(palette::goldLight), AppColors::color(palette::gold)};
    case 2:
        return {AppColors::color(palette::silverLight), AppColors::color(palette::silver)};
    case 3:
        return {AppColors::color(palette::bronzeLight), AppColors::color(palette::bronze)};
    default:
        return {};
    }
}

} // namespace app::reports
