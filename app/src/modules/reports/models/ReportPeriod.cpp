/*
 * Turns the choice of today, a week or a month into local midnights and from there into epoch
 * milliseconds, and words the same choice for titles. PeriodSelection holds what is chosen and
 * moves by calendar steps; its range method hands the parts to rangeFor, which cuts off the
 * future. Functions that depend on the present take it as an argument, with reportNow as the
 * source that can be replaced.
 */
#include "modules/reports/models/ReportPeriod.h"

#include "core/utils/CompactMoney.h"

#include <QTimeZone>

namespace app {

namespace {

QDateTime localMidnight(const QDate &date) { return QDateTime(date, QTime(0, 0)); }

// The trailing Z is plain text in the format and is true only because the time is built in UTC; 0
// gives "1970-01-01T00:00:00.000Z".
QString isoMillis(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace

// Returns a reference to one shared function object, so assigning to it changes the clock for
// every later reportNow call.
std::function<QDateTime()> &reportClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime reportNow() {
    const auto &clock = reportClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QString reportPeriodLabel(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::today:
        return QStringLiteral("Hôm nay");
    case ReportPeriod::week:
        return QStringLiteral("Tuần này");
    case ReportPeriod::month:
        break;
    }
    return QStringLiteral("Tháng này");
}

QString ReportRange::startIso() const { return isoMillis(start); }
QString ReportRange::endIso() const { return isoMillis(end); }

ReportRange rangeFor(ReportPeriod period, int month, int year, const QDateTime &weekStart, const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    QDateTime start;
    QDateTime end;
    switch (period) {
    case ReportPeriod::today:
        start = localMidnight(today);
        end = localMidnight(today.addDays(1));
        break;
    case ReportPeriod::week: {
        // Calendar days, so a week across a clock change still ends on the Monday after.
        const QDate first = weekStart.toLocalTime().date();
        start = localMidnight(first);
        end = localMidnight(first.addDays(7));
        break;
    }
    case ReportPeriod::month: {
        const QDate first(year, month, 1);
        start = localMidnight(first);
        // Counting from the 1st rolls the year over: December 2025 ends at 1 January 2026.
        end = localMidnight(first.addMonths(1));
        break;
    }
    }
    // On Wednesday 5 March 2025, the week from 3 March would end on 10 March and is cut to 6
    // March. Past weeks keep their seven days.
    const QDateTime cap = localMidnight(today.addDays(1));
    if (end > cap) end = cap;
    // Must follow the cap: a start beyond the cut end is pulled back to it, which gives an empty
    // range instead of a reversed one.
    if (start > end) start = end;
    return {start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()};
}

PeriodSelection PeriodSelection::initial(ReportPeriod period, const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    return {period, _mondayOf(now), today.year(), today.month()};
}

ReportRange PeriodSelection::range(const QDateTime &now) const { return rangeFor(period, month, year, weekStart, now); }

// Steps the date and takes its midnight afresh, since adding 7 times 24 hours would miss midnight
// across a clock change.
void PeriodSelection::previousWeek() { weekStart = localMidnight(weekStart.date().addDays(-7)); }
void PeriodSelection::nextWeek() { weekStart = localMidnight(weekStart.date().addDays(7)); }

void PeriodSelection::previousMonth() {
    const QDate first = QDate(year, month, 1).addMonths(-1);
    year = first.year();
    month = first.month();
}

void PeriodSelection::nextMonth() {
    const QDate first = QDate(year, month, 1).addMonths(1);
    year = first.year();
    month = first.month();
}

// On Sunday 9 March 2025 at 10:00 the next Monday lies before Monday 10:00, so the step is
// allowed; on Saturday at 10:00 the limit is Sunday 10:00 and it is not.
bool PeriodSelection::canGoNextWeek(const QDateTime &now) const {
    return localMidnight(weekStart.date().addDays(7)) < now.addDays(1);
}

bool PeriodSelection::canGoNextMonth(const QDateTime &now) const {
    const QDate today = now.toLocalTime().date();
    // Comparing the first days covers month and year at once, and also refuses a month later than
    // the current one.
    return QDate(year, month, 1) < QDate(today.year(), today.month(), 1);
}

int isoWeekNumber(const QDate &date) { return date.weekNumber(); }

QString reportWeekLabel(const QDateTime &weekStart) {
    const QDate first = weekStart.date();
    return QStringLiteral("Tuần %1 · %2–%3")
        .arg(isoWeekNumber(first))
        .arg(first.toString(QStringLiteral("dd/MM")), first.addDays(6).toString(QStringLiteral("dd/MM")));
}

QString reportMonthLabel(int month, int year) { return QStringLiteral("Tháng %1 / %2").arg(month).arg(year); }

QString selectionLabel(const PeriodSelection &selection) {
    switch (selection.period) {
    case ReportPeriod::today:
        return reportPeriodLabel(ReportPeriod::today);
    case ReportPeriod::week:
        return reportWeekLabel(selection.weekStart);
    case ReportPeriod::month:
        break;
    }
    return reportMonthLabel(selection.month, selection.year);
}

} // namespace app
