/*
 * Formats a daily amount, with zero and negative amounts shown alike.
 */
#include "modules/reports/revenue/DailyMoney.h"

#include "modules/reports/rules/ReportMoney.h"

namespace app::reports {

QString dailyMoney(double amount) { return amount > 0 ? reportMoney(amount) : QStringLiteral("0đ"); }

} // namespace app::reports
