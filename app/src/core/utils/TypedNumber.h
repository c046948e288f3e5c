#pragma once
// Numbers a person types (vi_VN). Money: whole đồng, "." and "," are thousands separators, no decimals
// ("25.000", "25,000", "25 000" and "25000" are all 25000). Quantities: "," or "." is the decimal mark ("0,5" and
// "0.5" are one half). Text that is not such a number gives none: callers refuse it with a message, never read
// it as 0 or as the old value.
#include <QString>
#include <optional>

namespace app {

// None for empty text, anything but digits and separators (a leading "-" only with `allowNegative`), digits
// not grouped by three after a separator ("12.5", "1.50", "1.000.00"), or more than 15 digits.
std::optional<qint64> parseTypedMoney(const QString &text, bool allowNegative = false);
// None for empty text, more than one decimal mark, anything but digits, or a value that is not finite.
std::optional<double> parseTypedQuantity(const QString &text, bool allowNegative = false);

} // namespace app
