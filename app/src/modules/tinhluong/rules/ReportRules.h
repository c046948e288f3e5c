#pragma once
// The payroll report's figures and short texts.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace app::tinhluong {

// Under a bar: "T" + the month + a line break + the year's last two digits for a name holding "03/2025"
// ("T03\n25"); else the name cut to its first five characters.
QString _shortLabel(const QString &name);
// ≥ 1,000,000: millions with one decimal + "M"; ≥ 1,000: thousands + "K"; else the whole amount. Halves away
// from zero (2,450,000 → "2.5M", 999,999 → "1000K", 999 → "999").
QString _fmtShort(double amount);
// (newest − previous) ÷ previous × 100; 0 when previous is not above 0.
double growthPercent(double newest, double previous);
// The growth pill: "Kỳ đầu tiên" with fewer than two periods, else the absolute growth with one decimal +
// "% so kỳ trước" ("12.5% so kỳ trước").
QString growthText(int periodCount, double growth);
// newest ÷ revenue × 100; none when the revenue is not above 0.
std::optional<double> revenueSharePercent(double newest, double revenue);
// A bar's share of the chart's height: total ÷ max(largest, 1), kept within 0…1.
double barFraction(double total, double largest);
// A member's share of the period: net ÷ sum, 0 when the sum is not above 0.
double shareOf(double net, double sum);
// "60.0% tổng".
QString shareText(double share);

// The income window of a period: local midnight of its first day up to local midnight after its last day.
struct LocalDayWindow {
    QDateTime start;
    QDateTime end;
    static std::optional<LocalDayWindow> of(const QString &fromDate, const QString &toDate);
};

} // namespace app::tinhluong
