/*
 * Shared column readers that turn loosely typed JSON values into whole amounts or text.
 */
#include "modules/tinhluong/models/PayrollRowReading.h"

#include <cmath>

namespace app::tinhluong {

qint64 moneyColumn(const Json &row, const RowReader &reader, const char *column, qint64 fallback) {
    const auto it = row.find(column);
    // Integers skip the double, which can't hold every whole number above 2^53.
    if (it != row.end() && it->is_number_integer()) return it->get<qint64>();
    const double value = reader.number(column, double(fallback));
    // The limit lies just under the largest qint64, since rounding a larger value would overflow.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return fallback;
    return qint64(std::llround(value));
}

std::optional<QString> anyText(const Json &row, const char *column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Other types become their JSON text, so the number 1700 gives "1700".
    return QString::fromStdString(it->dump());
}

} // namespace app::tinhluong
