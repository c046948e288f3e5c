/*
 * Turns the cash book's numbers and times into display text, and computes margin and income
 * growth. The functions keep no state; amounts pass through wholeMoney to _fmtMoney, and both day
 * labels try relativeDay first.
 */
#include "modules/finance/FinanceText.h"

#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"

#include <cmath>
#include <cstdlib>

namespace app {

QString _fmtMoney(qint64 n) {
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive value
    // does not fit in qint64.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    QString grouped = groupThousands(QString::number(magnitude));
    grouped.replace(QLatin1Char('.'), QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString wholeMoney(double amount) {
    // Converting NaN or infinity to an integer is undefined, so they become "0" first.
    if (!std::isfinite(amount)) return QStringLiteral("0");
    return _fmtMoney(static_cast<qint64>(std::trunc(amount)));
}

namespace {
// "Hôm nay" for today's local date, "Hôm qua" for the local date 24 hours before `now`, else none.
std::optional<QString> relativeDay(const QDateTime &t, const QDateTime &now) {
    // Compares calendar dates, not elapsed time: 23:59 seen at 00:01 is already "Hôm qua".
    const QDate date = t.toLocalTime().date();
    const QDateTime localNow = now.toLocalTime();
    if (date == localNow.date()) return QStringLiteral("Hôm nay");
    if (date == localNow.addSecs(-24 * 3600).date()) return QStringLiteral("Hôm qua");
    return std::nullopt;
}
} // namespace

QString _dayLabel(const QDateTime &t, const QDateTime &now) {
    if (const std::optional<QString> relative = relativeDay(t, now)) return *relative;
    const QDate d = t.toLocalTime().date();
    return QStringLiteral("%1/%2").arg(d.day()).arg(d.month());
}

QString dateHeaderLabel(const QDateTime &t, const QDateTime &now) {
    if (const std::optional<QString> relative = relativeDay(t, now)) return *relative;
    static const char *const names[] = {"T2", "T3", "T4", "T5", "T6", "T7", "CN"};
    const QDate d = t.toLocalTime().date();
    return QStringLiteral("%1, %2/%3")
        .arg(QLatin1String(names[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'));
}

QString signedAmountText(const FinanceRecordModel &record) {
    return (record.isIncome() ? QStringLiteral("+") : QStringLiteral("-")) + wholeMoney(record.amount);
}

QString profitText(double profit) {
    // The sign is written here, so the amount goes in without one: -45000.7 gives "- 45,000", and
    // zero gives "+ 0".
    return (profit >= 0 ? QStringLiteral("+ ") : QStringLiteral("- ")) + wholeMoney(std::fabs(profit));
}

QString marginText(const FinanceStats &stats) {
    const double margin = stats.income > 0 ? stats.profit / stats.income * 100 : 0;
    return QStringLiteral("Biên lợi nhuận: ") + roundedDecimalText(margin, 1) + QLatin1Char('%');
}

QString growthText(double growth) { return roundedDecimalText(std::fabs(growth), 1) + QLatin1Char('%'); }

std::optional<double> incomeGrowth(const FinanceStats &stats) {
    // Written as a negation so that NaN also yields none. Income of 150 after 200 gives -25.
    if (!(stats.prevIncome > 0)) return std::nullopt;
    return (stats.income - stats.prevIncome) / stats.prevIncome * 100;
}

} // namespace app
