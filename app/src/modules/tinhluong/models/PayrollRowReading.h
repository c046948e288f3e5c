#pragma once
// Column readings the payroll records share.
#include "core/models/RowReader.h"

#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::tinhluong {

// A money column as whole đồng: integers as they are, a real rounded halves away from zero; `fallback` when
// missing or null. Throws RowFormatError for a value that is not a number.
qint64 moneyColumn(const Json &row, const RowReader &reader, const char *column, qint64 fallback = 0);
// A column taken as text whatever its stored form (a timestamp, a number …); none when missing or null.
std::optional<QString> anyText(const Json &row, const char *column);

} // namespace app::tinhluong
