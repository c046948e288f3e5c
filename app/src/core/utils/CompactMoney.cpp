/*
 * Formats amounts by picking the unit from the unrounded value, and finds week starts.
 */
#include "core/utils/CompactMoney.h"

#include "core/utils/DecimalText.h"

namespace app {

QString _fmt(double amount) {
    if (amount >= 1000000.0) return roundedDecimalText(amount / 1000000.0, 1) + QStringLiteral(" Tr Đ");
    if (amount >= 1000.0) return roundedDecimalText(amount / 1000.0, 0) + QStringLiteral(" K Đ");
    return roundedDecimalText(amount, 0) + QStringLiteral(" Đ");
}

QDateTime _mondayOf(const QDateTime &moment) {
    const QDate day = moment.toLocalTime().date();
    // Qt counts Monday as 1, so a Thursday goes back 4 - 1 = 3 days.
    return QDateTime(day.addDays(-(day.dayOfWeek() - 1)), QTime(0, 0), Qt::LocalTime);
}

} // namespace app
