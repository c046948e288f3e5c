// The report periods: local calendar bounds capped at the end of today, labels and stepping.
#include "ReportTestTime.h"
#include "modules/reports/models/ReportPeriod.h"

#include <gtest/gtest.h>

using namespace app;

// Checks how a chosen period becomes a pair of instants and how the selection moves between weeks
// and months. A range runs from local midnight up to, but not including, the midnight after its
// last day, and that end is cut off at the end of today. PeriodSelection holds the month, year and
// week start that rangeFor takes as arguments. The current time is passed in wherever it matters,
// so fixed dates give fixed answers.
TEST(ReportPeriod, RangeForCoversLocalCalendarDaysUpToTheEndOfToday) {
    const QDateTime now = reportLocal(2025, 3, 5, 14, 30); // a Wednesday
    struct Case {
        const char *what;
        ReportPeriod period;
        int month, year;
        QDateTime weekStart;
        qint64 start, end;
    };
    // The cap at work: the week of 3 March would end on 10 March, but with now on the 5th it ends
    // on 6 March at midnight. February ends before that cap and keeps its full length. The month
    // cases leave the week start empty, as it plays no part there.
    const Case cases[] = {
        {"today", ReportPeriod::today, 3, 2025, reportLocal(2025, 3, 3), reportMs(2025, 3, 5), reportMs(2025, 3, 6)},
        {"this week ends with today", ReportPeriod::week, 3, 2025, reportLocal(2025, 3, 3), reportMs(2025, 3, 3),
         reportMs(2025, 3, 6)},
        {"an earlier week keeps its seven days", ReportPeriod::week, 3, 2025, reportLocal(2025, 2, 24),
         reportMs(2025, 2, 24), reportMs(2025, 3, 3)},
        {"this month ends with today", ReportPeriod::month, 3, 2025, {}, reportMs(2025, 3, 1), reportMs(2025, 3, 6)},
        {"an earlier month ends on the next 1st", ReportPeriod::month, 2, 2025, {}, reportMs(2025, 2, 1),
         reportMs(2025, 3, 1)},
        {"December ends on 1 January", ReportPeriod::month, 12, 2024, {}, reportMs(2024, 12, 1), reportMs(2025, 1, 1)},
    };
    for (const Case &c : cases) {
        const ReportRange r = rangeFor(c.period, c.month, c.year, c.weekStart, now);
        EXPECT_EQ(r.start, c.start) << c.what;
        EXPECT_EQ(r.end, c.end) << c.what;
    }
    // The week that begins tomorrow (reachable on a Sunday) is empty.
    const QDateTime sunday = reportLocal(2025, 3, 9, 22);
    const ReportRange next = rangeFor(ReportPeriod::week, 3, 2025, reportLocal(2025, 3, 10), sunday);
    // The week would end on 17 March, but the cap is midnight after Sunday the 9th, which is also
    // where the week starts.
    EXPECT_EQ(next.start, next.end);
    EXPECT_EQ(next.end, reportMs(2025, 3, 10));
    // Sent as UTC instants: local midnight in Hanoi is 17:00 the day before.
    const ReportRange today = rangeFor(ReportPeriod::today, 3, 2025, {}, now);
    EXPECT_EQ(today.startIso(), QStringLiteral("2025-03-04T17:00:00.000Z"));
    EXPECT_EQ(today.endIso(), QStringLiteral("2025-03-05T17:00:00.000Z"));
}

TEST(ReportPeriod, WeekLabelsUseIsoWeeksAndMonthLabelsStepAcrossTheYear) {
    // An ISO week belongs to the year of its Thursday. For 29/12/2025 that is 1 January 2026, so
    // week 1; for 28/12/2020 it is 31 December, so week 53.
    const struct {
        QDate monday;
        const char *label;
    } weeks[] = {
        {{2025, 3, 3}, "Tuần 10 · 03/03–09/03"},
        {{2025, 12, 29}, "Tuần 1 · 29/12–04/01"},
        {{2024, 1, 1}, "Tuần 1 · 01/01–07/01"},
        {{2020, 12, 28}, "Tuần 53 · 28/12–03/01"},
    };
    for (const auto &w : weeks)
        EXPECT_EQ(reportWeekLabel(QDateTime(w.monday, QTime(0, 0))), QString::fromUtf8(w.label)) << w.label;

    const QDateTime now = reportLocal(2025, 3, 5, 9);
    PeriodSelection s = PeriodSelection::initial(ReportPeriod::month, now);
    EXPECT_EQ(reportMonthLabel(s.month, s.year), QStringLiteral("Tháng 3 / 2025"));
    // The current month is the last one that can be reached.
    EXPECT_FALSE(s.canGoNextMonth(now));
    // Only the month is changed, so stepping back from January has to lower the year as well.
    s.month = 1;
    s.previousMonth();
    EXPECT_EQ(reportMonthLabel(s.month, s.year), QStringLiteral("Tháng 12 / 2024"));
    EXPECT_TRUE(s.canGoNextMonth(now));
    s.nextMonth();
    EXPECT_EQ(reportMonthLabel(s.month, s.year), QStringLiteral("Tháng 1 / 2025"));
}

// Forward is allowed while the next week starts no later than tomorrow. From Sunday 9 March the
// 10th is allowed and the 17th is not.
TEST(ReportPeriod, WeeksStepBySevenDaysAndForwardStopsAtTheWeekStartingTomorrow) {
    const QDateTime sunday = reportLocal(2025, 3, 9, 22);
    PeriodSelection s = PeriodSelection::initial(ReportPeriod::week, sunday);
    EXPECT_EQ(s.weekStart, reportLocal(2025, 3, 3));
    EXPECT_TRUE(s.canGoNextWeek(sunday)); // next week starts tomorrow
    s.nextWeek();
    EXPECT_EQ(s.weekStart, reportLocal(2025, 3, 10));
    EXPECT_FALSE(s.canGoNextWeek(sunday));
    s.previousWeek();
    s.previousWeek();
    EXPECT_EQ(s.weekStart, reportLocal(2025, 2, 24));
    // On a Wednesday the current week is the last one.
    const QDateTime wednesday = reportLocal(2025, 3, 5, 9);
    // The next week would start on 10 March, later than tomorrow, the 6th.
    EXPECT_FALSE(PeriodSelection::initial(ReportPeriod::week, wednesday).canGoNextWeek(wednesday));
    // Switching the period keeps the week and the month.
    s.period = ReportPeriod::month;
    EXPECT_EQ(s.weekStart, reportLocal(2025, 2, 24));
}
