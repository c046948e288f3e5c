#pragma once
// The daily sales table's amounts.
#include <QString>

namespace app::reports {

// reportMoney above 0 ("45.000 đ"), else "0đ".
QString dailyMoney(double amount);

} // namespace app::reports
