/*
 * Compares the gross quantities of a recipe's lines with the products' stock. Both functions look
 * the product up by id, settle the stock unit with stockUnitOf and convert the line into it, so
 * amounts are compared in one unit. stockWarnings lists the lines that fall short for given
 * servings, and maxServings finds the line that limits the servings most.
 */
#include "modules/kho_chuyen_nghiep/rules/RecipeStock.h"

#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// The product's unit as the line sees it (none when not found or empty).
std::optional<QString> productUnitOf(const IngredientProduct *p) {
    if (!p || p->unit.isEmpty()) return std::nullopt;
    return p->unit;
}

} // namespace

QList<StockWarning> stockWarnings(const RecipeModel &recipe, double servings,
                                  const QHash<QString, IngredientProduct> &products) {
    QList<StockWarning> warnings;
    for (const RecipeIngredientModel &line : recipe.ingredients) {
        if (!line.ingredientId || line.ingredientId->isEmpty()) continue;
        const auto it = products.constFind(*line.ingredientId);
        const IngredientProduct *p = it == products.constEnd() ? nullptr : &*it;
        StockWarning w;
        // A product that is missing or has no unit takes the line's unit, so the conversion below
        // succeeds; a missing product then counts as stock 0.
        w.unit = stockUnitOf(productUnitOf(p), line.unit);
        w.lineUnit = line.unit;
        w.available = p ? p->stockQty : 0;
        const double gross = line.grossQuantity() * servings;
        // For example, 200 gram gross × 3 servings is 600 gram, or 0.6 for a product kept in "kg";
        // a stock of 0.5 gives a warning, and one of exactly 0.6 does not.
        const std::optional<double> needed = _convertToProductUnit(line.unit, w.unit, gross);
        w.otherUnitKind = !needed;
        // Without a conversion the amount stays in the line's unit, so readers of the warning must
        // check otherUnitKind before pairing it with a unit.
        w.needed = needed.value_or(gross);
        if (needed && w.available >= *needed) continue;
        w.name = line.ingredientName && !line.ingredientName->isEmpty() ? *line.ingredientName
                 : p && !p->name.isEmpty()                              ? p->name
                                                                        : QStringLiteral("?");
        warnings.append(std::move(w));
    }
    return warnings;
}

double maxServings(const RecipeModel &recipe, const QHash<QString, IngredientProduct> &products) {
    // Infinity is the neutral start for the minimum. Lines allowing 2.5 (0.5 kg ÷ 0.2 kg) and 4
    // servings give 2.5.
    double best = std::numeric_limits<double>::infinity();
    for (const RecipeIngredientModel &line : recipe.ingredients) {
        if (!line.ingredientId || line.ingredientId->isEmpty()) continue;
        if (line.quantity <= 0) continue;
        const auto it = products.constFind(*line.ingredientId);
        const IngredientProduct *p = it == products.constEnd() ? nullptr : &*it;
        const double stock = p ? p->stockQty : 0;
        const std::optional<double> need =
            _convertToProductUnit(line.unit, stockUnitOf(productUnitOf(p), line.unit), line.grossQuantity());
        if (!need) {
            // Taking the minimum, rather than returning 0, lets a negative result from another
            // line stand.
            best = std::min(best, 0.0);
            continue;
        }
        if (*need > 0) best = std::min(best, stock / *need);
    }
    return std::isinf(best) ? 0 : best;
}

} // namespace app
