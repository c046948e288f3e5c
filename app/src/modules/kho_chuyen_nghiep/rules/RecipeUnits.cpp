/*
 * Converts quantities between the few units that have a known ratio. unitKind tells which units
 * belong together and unitSize gives each one's size in the small unit of its kind.
 */
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

#include "core/utils/NameText.h"

namespace app {

// Unit words compare composed: "lít" typed with a combining accent is the same unit.
std::optional<QString> unitKind(const QString &unit) {
    const QString u = nameKey(unit);
    if (u == QLatin1String("kg") || u == QLatin1String("gram")) return QStringLiteral("mass");
    if (u == QStringLiteral("lít") || u == QLatin1String("ml")) return QStringLiteral("volume");
    return std::nullopt;
}

double unitSize(const QString &unit) {
    const QString u = nameKey(unit);
    return u == QLatin1String("kg") || u == QStringLiteral("lít") ? 1000 : 1;
}

std::optional<double> _convertToProductUnit(const QString &fromUnit, const QString &toUnit, double quantity) {
    // Tested first so that words without a kind, such as "cái", still convert to themselves.
    if (sameName(fromUnit, toUnit)) return quantity;
    const std::optional<QString> from = unitKind(fromUnit);
    // The test for an empty kind is needed: two words without a kind would compare equal, and
    // "cái" would turn into "chén" one to one.
    if (!from || from != unitKind(toUnit)) return std::nullopt;
    // 500 "gram" to "kg" is 500 × 1 / 1000 = 0.5.
    return quantity * unitSize(fromUnit) / unitSize(toUnit);
}

QString stockUnitOf(const std::optional<QString> &productUnit, const QString &lineUnit) {
    return productUnit && !productUnit->isEmpty() ? *productUnit : lineUnit;
}

} // namespace app
