#pragma once
// A cash-book period: `from` inclusive, `to` exclusive, both UTC instants of local calendar bounds, and the label
// the user sees. The three periods end at the end of today (local midnight of tomorrow).
#include <QDateTime>
#include <QString>

namespace app {

struct DateRange {
    QDateTime from;
    QDateTime to;
    QString label;

    // `now` is a local time (the clock's).
    static DateRange today(const QDateTime &now);     // "Hôm nay": today
    static DateRange thisWeek(const QDateTime &now);  // "Tuần này": from this week's Monday
    static DateRange thisMonth(const QDateTime &now); // "Tháng này": from the 1st of this month
};

// Local midnight at the start of `day`, as a UTC instant.
QDateTime localMidnightUtc(const QDate &day);

} // namespace app
