// Shift configuration rows, the current-shift rule and attendance durations.
#include "core/models/RowReader.h"
#include "core/models/ShiftConfig.h"
#include "core/models/ShiftRecord.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Only the four clock fields are set; the other fields keep their defaults because the rule under
// test is about times.
app::ShiftConfig shift(int sh, int sm, int eh, int em) {
    app::ShiftConfig s;
    s.startHour = sh;
    s.startMinute = sm;
    s.endHour = eh;
    s.endMinute = em;
    return s;
}

// A fixed day keeps the results independent of when the tests run.
QDateTime at(int h, int m, int sec = 0) { return QDateTime(QDate(2025, 3, 10), QTime(h, m, sec)); }

} // namespace

TEST(ShiftConfigRule, CurrentShiftIncludingPastMidnight) {
    struct Case {
        const char *name;
        app::ShiftConfig s;
        QDateTime when;
        bool expected;
    };
    // The start minute belongs to the shift and the end minute does not. When the end lies before
    // the start, the shift wraps past midnight: for 22:00 to 06:00, 05:59 is minute 359, below
    // 360, and so inside, while noon is minute 720, between 360 and 1320, and so outside. Equal
    // start and end cover the whole day.
    const Case cases[] = {
        {"day start", shift(6, 0, 14, 0), at(6, 0), true},
        {"day end excluded", shift(6, 0, 14, 0), at(14, 0), false},
        {"day seconds ignored", shift(6, 0, 14, 0), at(13, 59, 59), true},
        {"night 23:30", shift(22, 0, 6, 0), at(23, 30), true},
        {"night 05:59", shift(22, 0, 6, 0), at(5, 59), true},
        {"night 06:00", shift(22, 0, 6, 0), at(6, 0), false},
        {"night noon", shift(22, 0, 6, 0), at(12, 0), false},
        {"same start and end", shift(8, 0, 8, 0), at(3, 17), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.s.isCurrentShift(c.when), c.expected);
    }
    EXPECT_EQ(shift(6, 0, 14, 5).timeLabel(), QString::fromUtf8("06:00 – 14:05"));
}

TEST(ShiftConfigRule, RowReading) {
    // A fractional hour is cut, not rounded, so 6.7 reads as 6. The minutes and the colour are
    // absent and must come from defaults.
    const Json row = {{"id", "c1"}, {"store_id", "s1"}, {"name", "Ca sáng"}, {"start_hour", 6.7},
                      {"end_hour", 14}, {"sort_order", 0}, {"is_active", true}};
    const app::ShiftConfig s = app::ShiftConfig::fromMap(row);
    EXPECT_EQ(s.startHour, 6);
    EXPECT_EQ(s.startMinute, 0);
    EXPECT_EQ(s.color, "#1C2151");
    // The hours have no default, so a row without either one is refused.
    for (const char *broken : {"start_hour", "end_hour"}) {
        Json missing = row;
        missing.erase(broken);
        EXPECT_THROW(app::ShiftConfig::fromMap(missing), app::RowFormatError) << broken;
    }
    // Types are not converted: the text "0" is no sort order, and the number 1 is no boolean.
    Json badOrder = row;
    badOrder["sort_order"] = "0";
    EXPECT_THROW(app::ShiftConfig::fromMap(badOrder), app::RowFormatError);
    Json badActive = row;
    badActive["is_active"] = 1;
    EXPECT_THROW(app::ShiftConfig::fromMap(badActive), app::RowFormatError);
}

TEST(ShiftRecordDuration, TextAndNeverNegative) {
    struct Case {
        qint64 seconds;
        const char *expected;
    };
    // Seconds are dropped, so 2759 seconds give 45 minutes. From 3600 seconds on the text switches
    // to hours with two-digit minutes: 29100 seconds are 8 hours and 5 minutes.
    const Case cases[] = {{0, "0p"}, {45 * 60 + 59, "45p"}, {59 * 60, "59p"}, {60 * 60, "1h00"},
                          {8 * 3600 + 5 * 60, "8h05"}, {12 * 3600 + 30 * 60, "12h30"}};
    for (const Case &c : cases) EXPECT_EQ(app::ShiftRecord::durationText(c.seconds), QString::fromUtf8(c.expected));

    // An open record is measured up to the time passed in. Asking for 9:00 on a shift begun at
    // 10:00 would give -3600 seconds, which is held at 0.
    app::ShiftRecord open;
    open.clockIn = at(10, 0);
    EXPECT_EQ(open.durationStr(at(10, 59)), "59p");
    EXPECT_EQ(open.durationSecs(at(9, 0)), 0);
    // Once clockOut is set the passed time no longer counts: 10:00 to 18:05 stays 8h05 even when
    // asked at 23:00.
    open.clockOut = at(18, 5);
    EXPECT_EQ(open.durationStr(at(23, 0)), "8h05");
}
