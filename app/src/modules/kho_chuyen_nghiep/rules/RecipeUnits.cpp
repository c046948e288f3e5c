#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

namespace app {

std::optional<QString> unitKind(const QString &unit) {
    if (unit == QLatin1String("kg") || unit == QLatin1String("gram")) return QStringLiteral("mass");
    if (unit == QStringLiteral("lít") || unit == QLatin1String("ml")) return QStringLiteral("volume");
    return std::nullopt;
}

double unitSize(const QString &unit) { return unit == QLatin1String("kg") || unit == QStringLiteral("lít") ? 1000 : 1; }

std::optional<double> _convertToProductUnit(const QString &fromUnit, const QString &toUnit, double quantity) {
    if (fromUnit == toUnit) return quantity;
    const std::optional<QString> from = unitKind(fromUnit);
    if (!from || from != unitKind(toUnit)) return std::nullopt;
    return quantity * unitSize(fromUnit) / unitSize(toUnit);
}

QString stockUnitOf(const std::optional<QString> &productUnit, const QString &lineUnit) {
    return productUnit && !productUnit->isEmpty() ? *productUnit : lineUnit;
}

} // namespace app
