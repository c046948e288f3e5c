#pragma once
// Recipe units. "kg" is 1000 "gram" and "lít" is 1000 "ml"; a unit converts only within its kind, and any other
// word ("cái", "phần", "chén" …) only to itself. Words are compared exactly (case and accents count: "Kg" is a
// word of its own), composed: an accent typed as a combining mark is the same word. The back end's
// private.convert_unit (migrations 0110, 0115) follows the same table.
#include <QString>
#include <optional>

namespace app {

// "mass" for "kg"/"gram", "volume" for "lít"/"ml", none for any other word.
std::optional<QString> unitKind(const QString &unit);
// 1000 for "kg" and "lít", else 1.
double unitSize(const QString &unit);

// `quantity` of `fromUnit` in `toUnit`: unchanged for the same word, scaled within a kind, none across kinds.
std::optional<double> _convertToProductUnit(const QString &fromUnit, const QString &toUnit, double quantity);

// The unit a product's stock is counted in: its own unit, else (none or empty) the line's.
QString stockUnitOf(const std::optional<QString> &productUnit, const QString &lineUnit);

} // namespace app
