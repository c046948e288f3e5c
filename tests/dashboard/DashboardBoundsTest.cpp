// Period bounds of the dashboard figures: local days and hours sent as UTC instants (tests run at UTC+7).
#include "core/repositories/DashboardRepository.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The tests pin down how local calendar times become period bounds: one day, a run of whole days,
// and the hours of a day. Inputs are built as local times, and the expected texts are written out
// by hand in UTC, so a slip in either direction of the conversion shows. Bounds come as a list
// with one more entry than there are periods, each entry closing one period and opening the next.
QDateTime localAt(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

// At UTC+7, 7 March 00:00 becomes the instant 2025-03-06T17:00Z.
qint64 msAt(int y, int mo, int d, int h, int mi) { return localAt(y, mo, d, h, mi).toMSecsSinceEpoch(); }

} // namespace

TEST(DashboardBounds, TodayRunsFromLocalMidnightToTheNextWhateverTheHour) {
    struct Case {
        QDateTime now;
        const char *start;
        const char *end;
    };
    // The first two rows share one result: the first and last minute of a day belong to the same
    // day. The others cross a year end and a leap day.
    const Case cases[] = {
        {localAt(2025, 3, 7, 0, 0), "2025-03-06T17:00:00.000Z", "2025-03-07T17:00:00.000Z"},
        {localAt(2025, 3, 7, 23, 59), "2025-03-06T17:00:00.000Z", "2025-03-07T17:00:00.000Z"},
        {localAt(2024, 12, 31, 23, 59), "2024-12-30T17:00:00.000Z", "2024-12-31T17:00:00.000Z"},
        {localAt(2024, 2, 29, 0, 0), "2024-02-28T17:00:00.000Z", "2024-02-29T17:00:00.000Z"},
    };
    for (const Case &c : cases) {
        const dashboard::DayBounds b = dashboard::todayBounds(c.now);
        EXPECT_EQ(dashboard::isoBound(b.start), QLatin1String(c.start)) << c.now.toString().toStdString();
        EXPECT_EQ(dashboard::isoBound(b.end), QLatin1String(c.end)) << c.now.toString().toStdString();
    }
    EXPECT_EQ(dashboard::isoBound(msAt(2025, 3, 7, 0, 0)), QStringLiteral("2025-03-06T17:00:00.000Z"));
}

TEST(DashboardBounds, DailyEntriesAreTheWholeDaysOfThePeriod) {
    struct Case {
        qint64 start, end;
        int days;
        QDate first;
    };
    const Case cases[] = {
        {msAt(2025, 3, 1, 0, 0), msAt(2025, 3, 7, 23, 0), 6, QDate(2025, 3, 1)},  // 6 days 23 h
        {msAt(2025, 3, 1, 0, 0), msAt(2025, 3, 8, 0, 0), 7, QDate(2025, 3, 1)},   // a week
        {msAt(2025, 3, 1, 0, 0), msAt(2025, 3, 1, 23, 0), 0, QDate()},            // under a day
        {msAt(2025, 3, 1, 0, 0), msAt(2025, 3, 1, 0, 0), 0, QDate()},             // empty
        {msAt(2025, 3, 8, 0, 0), msAt(2025, 3, 1, 0, 0), 0, QDate()},             // inverted
        {msAt(2025, 2, 27, 10, 0), msAt(2025, 3, 2, 10, 0), 3, QDate(2025, 2, 27)}, // from mid-day, over a month end
        {msAt(2024, 12, 31, 0, 0), msAt(2025, 1, 2, 0, 0), 2, QDate(2024, 12, 31)}, // over a year end
    };
    for (const Case &c : cases) {
        const QList<QDateTime> bounds = dashboard::dailyBounds(c.start, c.end);
        // A period without a whole day gives no bounds at all, not a lone start.
        if (c.days == 0) {
            EXPECT_TRUE(bounds.isEmpty());
            continue;
        }
        // Seven days need eight bounds. The period from 27 February 10:00 to 2 March 10:00 gives
        // 27 and 28 February and 1 and 2 March, all at midnight although it starts mid-day.
        ASSERT_EQ(bounds.size(), c.days + 1);
        for (int i = 0; i <= c.days; ++i) {
            EXPECT_EQ(bounds[i].date(), c.first.addDays(i));
            EXPECT_EQ(bounds[i].time(), QTime(0, 0));
        }
    }
}

TEST(DashboardBounds, AlwaysTwentyFourHoursOfTheLocalDay) {
    for (const QDate day : {QDate(2025, 3, 7), QDate(2024, 12, 31), QDate(2024, 2, 29)}) {
        const QList<QDateTime> bounds = dashboard::hourBounds(day);
        ASSERT_EQ(bounds.size(), 25);
        for (int h = 0; h < 24; ++h) EXPECT_EQ(bounds[h], QDateTime(day, QTime(h, 0)));
        // The 25th bound closes the hour that starts at 23:00.
        EXPECT_EQ(bounds[24], QDateTime(day.addDays(1), QTime(0, 0)));
    }
    EXPECT_EQ(dashboard::isoBound(dashboard::hourBounds(QDate(2025, 3, 7)).first()),
              QStringLiteral("2025-03-06T17:00:00.000Z"));
}
