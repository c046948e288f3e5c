/*
 * Builds the cash book's periods by working out calendar days in local time and converting the two
 * bounds to UTC last.
 */
#include "modules/finance/models/DateRange.h"

#include "core/utils/CompactMoney.h"

namespace app {

namespace {
DateRange fromDay(const QDate &first, const QDateTime &now, const QString &label) {
    const QDate today = now.toLocalTime().date();
    return {localMidnightUtc(first), localMidnightUtc(today.addDays(1)), label};
}
} // namespace

// At UTC+7, 15 May starts at 14 May 17:00 UTC. Converting each midnight separately keeps days of
// 23 or 25 hours right.
QDateTime localMidnightUtc(const QDate &day) { return QDateTime(day, QTime(0, 0), Qt::LocalTime).toUTC(); }

DateRange DateRange::today(const QDateTime &now) {
    return fromDay(now.toLocalTime().date(), now, QStringLiteral("Hôm nay"));
}

DateRange DateRange::thisWeek(const QDateTime &now) {
    return fromDay(_mondayOf(now).date(), now, QStringLiteral("Tuần này"));
}

DateRange DateRange::thisMonth(const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    return fromDay(QDate(today.year(), today.month(), 1), now, QStringLiteral("Tháng này"));
}

} // namespace app
