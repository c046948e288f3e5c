#pragma once
// The report tabs' periods: today, a week (Monday to Sunday) or a calendar month, as local bounds sent as instants.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>

namespace app {

// "Now" for the report screen (tests replace it; empty: the system clock).
std::function<QDateTime()> &reportClock();
QDateTime reportNow();

enum class ReportPeriod { today, week, month };

// "Hôm nay", "Tuần này", "Tháng này".
QString reportPeriodLabel(ReportPeriod period);

// Start (included) and end (excluded) of a period, in milliseconds since the epoch.
struct ReportRange {
    qint64 start = 0;
    qint64 end = 0;

    QDateTime startUtc() const { return QDateTime::fromMSecsSinceEpoch(start, Qt::UTC); }
    QDateTime endUtc() const { return QDateTime::fromMSecsSinceEpoch(end, Qt::UTC); }
    // "2025-03-02T17:00:00.000Z": how every tab sends its bounds.
    QString startIso() const;
    QString endIso() const;
    bool operator==(const ReportRange &) const = default;
};

// Local calendar bounds of the period; the end never lies after the local midnight following `now`'s day, so the
// current week and month end with today and a week starting tomorrow is empty.
ReportRange rangeFor(ReportPeriod period, int month, int year, const QDateTime &weekStart,
                     const QDateTime &now = reportNow());

// What a tab with periods has selected. The three parts are independent: switching the period keeps the week
// and the month.
struct PeriodSelection {
    ReportPeriod period = ReportPeriod::today;
    QDateTime weekStart; // local midnight of a Monday
    int year = 0;
    int month = 1; // 1..12

    // Today, this week, this month as of `now`, starting on `period`.
    static PeriodSelection initial(ReportPeriod period, const QDateTime &now = reportNow());
    ReportRange range(const QDateTime &now = reportNow()) const;

    void previousWeek();
    void nextWeek();
    void previousMonth();
    void nextMonth();
    // The week may step forward while its end is before this time tomorrow; the month while it is not the current one.
    bool canGoNextWeek(const QDateTime &now = reportNow()) const;
    bool canGoNextMonth(const QDateTime &now = reportNow()) const;

    bool operator==(const PeriodSelection &) const = default;
};

// ISO-8601 week number of a date (29/12/2025 is week 1).
int isoWeekNumber(const QDate &date);
// "Tuần 1 · 29/12–04/01".
QString reportWeekLabel(const QDateTime &weekStart);
// "Tháng 5 / 2025".
QString reportMonthLabel(int month, int year);
// The period as a title line: "Hôm nay", "Tuần 10 · 03/03–09/03", "Tháng 5 / 2025".
QString selectionLabel(const PeriodSelection &selection);

} // namespace app
