#pragma once
// The compact amount text of the dashboard, reports, cash book and other figures, and the week start.
#include <QDateTime>
#include <QString>

namespace app {

// ≥ 1,000,000: millions with one decimal + " Tr Đ"; else ≥ 1,000: thousands without decimals + " K Đ"; else
// (negative amounts too) the amount without decimals + " Đ". Halves away from zero; "." as decimal point, no
// grouping (999,999 → "1000 K Đ", 2,500,000 → "2.5 Tr Đ", -45,000 → "-45000 Đ").
QString _fmt(double amount);

// Local midnight of the Monday of the week that holds `moment` (weeks run Monday to Sunday).
QDateTime _mondayOf(const QDateTime &moment);

} // namespace app
