/*
 * Computes the payroll report's ratios and formats its short labels, without any shared state.
 * Each division first checks or bounds its divisor, so an empty period yields 0 or no value rather
 * than infinity.
 */
#include "modules/tinhluong/rules/ReportRules.h"

#include "core/utils/DecimalText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace app::tinhluong {

QString _shortLabel(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("(\\d+)/(\\d+)"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (m.hasMatch()) {
        const QString year = m.captured(2);
        // "Tháng 06/2025" gives "T06", a line break and "25"; the month keeps its leading zero
        // because the captured text is used as is.
        return QStringLiteral("T") + m.captured(1) + QLatin1Char('\n') + (year.size() < 2 ? year : year.right(2));
    }
    return name.left(5);
}

QString _fmtShort(double amount) {
    if (amount >= 1000000) return roundedDecimalText(amount / 1000000.0, 1) + QStringLiteral("M");
    if (amount >= 1000) return roundedDecimalText(amount / 1000.0, 0) + QStringLiteral("K");
    return roundedDecimalText(amount, 0);
}

double growthPercent(double newest, double previous) {
    return previous > 0 ? (newest - previous) / previous * 100.0 : 0.0;
}

QString growthText(int periodCount, double growth) {
    if (periodCount < 2) return QStringLiteral("Kỳ đầu tiên");
    // The sign is dropped here, so a fall and a rise of 12.5% read the same; the direction has to
    // come from the growth value itself.
    return roundedDecimalText(std::fabs(growth), 1) + QStringLiteral("% so kỳ trước");
}

std::optional<double> revenueSharePercent(double newest, double revenue) {
    // Written as a negation so that NaN is also turned away.
    if (!(revenue > 0)) return std::nullopt;
    return newest / revenue * 100.0;
}

// The floor of 1 avoids dividing by zero when all totals are 0; a negative total is clamped to an
// empty bar.
double barFraction(double total, double largest) { return std::clamp(total / std::max(largest, 1.0), 0.0, 1.0); }

double shareOf(double net, double sum) { return sum > 0 ? net / sum : 0.0; }

QString shareText(double share) { return roundedDecimalText(share * 100.0, 1) + QStringLiteral("% tổng"); }

std::optional<LocalDayWindow> LocalDayWindow::of(const QString &fromDate, const QString &toDate) {
    const QDate from = QDate::fromString(fromDate, Qt::ISODate);
    const QDate to = QDate::fromString(toDate, Qt::ISODate);
    if (!from.isValid() || !to.isValid()) return std::nullopt;
    // The end is midnight of the following date, so the last day is covered in full if the end is
    // treated as exclusive.
    return LocalDayWindow{QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
}

} // namespace app::tinhluong
