/*
 * Feeds hand-built shifts to _aggregateOneUser and checks the seconds, overtime, days and lateness
 * it sums. Separate tests check that PeriodWindow turns calendar dates into UTC bounds whatever
 * the device's time zone, and that ShiftRow turns JSON into times or throws. The window test
 * changes TZ for the whole process, so its order of calls matters.
 */
#include "modules/tinhluong/rules/ShiftAggregation.h"

#include "core/models/RowReader.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace app::tinhluong;

namespace {

// A closed shift between two local times (the tests run at UTC+7).
ShiftRow shift(QDateTime in, QDateTime out, bool late = false, int lateMinutes = 0) {
    ShiftRow s;
    s.userId = QStringLiteral("u1");
    s.clockIn = in;
    s.clockOut = out;
    s.isLate = late;
    s.lateMinutes = lateMinutes;
    return s;
}

QDateTime at(int d, int h, int m = 0, int s = 0) { return QDateTime(QDate(2025, 3, d), QTime(h, m, s)); }

} // namespace

TEST(ShiftAggregation, WholeMinutesPerShiftOvertimeAndDays) {
    struct Case {
        const char *name;
        QList<ShiftRow> rows;
        // Hundredths of an hour: 825 is 8.25 h, or 495 minutes, so a 540-minute shift leaves 45
        // minutes (2700 s) of overtime.
        int threshold;
        qint64 total, overtime;
        int days;
    };
    // Seconds are dropped per shift, before summing: 7:59:59 counts as 479 minutes. Overtime is
    // also per shift, so 6 h and 6 h 30 min on one day earn none although they total 12 h 30 min.
    // A reversed shift adds no time but still counts its day.
    const Case cases[] = {
        {"8h 0min 30s is not beyond 8 h", {shift(at(3, 8), at(3, 16, 0, 30))}, 800, 8 * 3600, 0, 1},
        {"9h30 and 7h59min59s",
         {shift(at(3, 8), at(3, 17, 30)), shift(at(4, 8), at(4, 15, 59, 59))},
         800,
         (570 + 479) * 60,
         5400,
         2},
        {"past midnight counts the start day", {shift(at(10, 22), at(11, 6, 30))}, 800, 510 * 60, 1800, 1},
        {"two shifts a day, overtime per shift",
         {shift(at(5, 6), at(5, 12)), shift(at(5, 13), at(5, 19, 30))},
         800,
         (360 + 390) * 60,
         0,
         1},
        {"threshold 8.25 h", {shift(at(6, 8), at(6, 17))}, 825, 9 * 3600, 2700, 1},
        {"clock-out before clock-in counts nothing", {shift(at(7, 9), at(7, 8))}, 800, 0, 0, 1},
    };
    for (const Case &c : cases) {
        const StaffShiftSummary s = _aggregateOneUser(c.rows, QStringLiteral("An"), c.threshold);
        EXPECT_EQ(s.totalSeconds, c.total) << c.name;
        EXPECT_EQ(s.overtimeSeconds, c.overtime) << c.name;
        EXPECT_EQ(s.workDays, c.days) << c.name;
        EXPECT_EQ(s.staffName, "An");
    }
    // The late count follows the flag, not the minutes: the second shift is late with 0 minutes
    // and still counts.
    const StaffShiftSummary late = _aggregateOneUser(
        {shift(at(3, 8), at(3, 16), true, 12), shift(at(4, 8), at(4, 16), true, 0), shift(at(5, 8), at(5, 16))},
        QString(), 800);
    EXPECT_EQ(late.lateCount, 2);
    EXPECT_EQ(late.totalLateMinutes, 12);
    EXPECT_NEAR(late.totalHours(), 24.0, 1e-9);
}

TEST(ShiftAggregation, WindowAtUtcPlus7WithTheNextCalendarDay) {
    // Both dates are included, so the end is midnight after the last day: 1 April 00:00 at UTC+7
    // is 31 March 17:00 UTC.
    const PeriodWindow march = PeriodWindow::of(QDate(2025, 3, 1), QDate(2025, 3, 31));
    EXPECT_EQ(march.startText(), "2025-02-28T17:00:00.000Z");
    EXPECT_EQ(march.endText(), "2025-03-31T17:00:00.000Z");

    // On a device whose day of 26 October lasts 25 hours, the end is still midnight of the 27th at UTC+7.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library reread TZ; changing the variable alone need not take effect.
    tzset();
    const PeriodWindow october = PeriodWindow::of(QDate(2025, 10, 1), QDate(2025, 10, 26));
    // The opposite case: 30 March 2025 lasts only 23 hours in Berlin.
    const PeriodWindow spring = PeriodWindow::of(QDate(2025, 3, 1), QDate(2025, 3, 30));
    qputenv("TZ", previous);
    tzset();
    EXPECT_EQ(october.endText(), "2025-10-26T17:00:00.000Z");
    EXPECT_EQ(spring.endText(), "2025-03-30T17:00:00.000Z");
}

TEST(ShiftAggregation, RowsNeedInstants) {
    // A null flag reads as false, 3.7 minutes are cut to 3, and the half second does not reach the
    // whole-second difference.
    Json row = {{"user_id", "u1"},
                {"clock_in", "2025-03-03T01:00:00+00:00"},
                {"clock_out", "2025-03-03T09:00:00.5+00:00"},
                {"is_late", nullptr},
                {"late_minutes", 3.7}};
    const ShiftRow s = ShiftRow::fromMap(row);
    EXPECT_FALSE(s.isLate);
    EXPECT_EQ(s.lateMinutes, 3);
    EXPECT_EQ(s.clockIn.secsTo(s.clockOut), 8 * 3600);
    row["clock_out"] = "soon";
    EXPECT_THROW(ShiftRow::fromMap(row), app::RowFormatError);
}
