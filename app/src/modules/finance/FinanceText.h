#pragma once
// The cash book's own texts: whole amounts grouped with ",", day labels, and the header's figures.
#include "modules/finance/models/FinanceRecordModel.h"
#include "modules/finance/models/FinanceStats.h"

#include <QDateTime>
#include <QString>

namespace app {

// A whole number with "," between groups of three digits, no currency (2500000 → "2,500,000", -45000 → "-45,000").
QString _fmtMoney(qint64 n);
// The amount cut to whole đồng, then _fmtMoney.
QString wholeMoney(double amount);

// A record's day as its card shows it: "Hôm nay", "Hôm qua" (the local date 24 hours before `now`), else day/month
// without leading zeros ("5/3"). Both times are read as local times.
QString _dayLabel(const QDateTime &t, const QDateTime &now);
// A day header: "Hôm nay", "Hôm qua", else the weekday's short name, ", " and dd/MM ("T4, 05/03").
QString dateHeaderLabel(const QDateTime &t, const QDateTime &now);

// The record's amount as the list shows it: "+" for income, "-" otherwise, then the whole amount.
QString signedAmountText(const FinanceRecordModel &record);

// "+ 150,000" / "- 45,000": the profit cut to whole đồng.
QString profitText(double profit);
// "Biên lợi nhuận: 75.0%" (0.0 when there is no income).
QString marginText(const FinanceStats &stats);
// The growth badge: the absolute value with one decimal and "%" (the arrow carries the sign).
QString growthText(double growth);
inline bool growthIsUp(double growth) { return growth >= 0; }
// (income − previous income) / previous income × 100; none when there was no previous income.
std::optional<double> incomeGrowth(const FinanceStats &stats);

} // namespace app
