#pragma once
// From the time clock's closed shifts to one member's worked time in a period.
//
// The period's shift window runs from midnight of its first day to midnight after its last day at a fixed
// UTC+7 (whatever the device's time zone); the day after the last day is the next calendar date. Each shift
// counts its whole minutes (the rest of a minute dropped); the part of one shift beyond the overtime threshold
// is overtime; the days worked are the distinct local dates on which shifts started.
#include <velico/Json.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace app::tinhluong {

// One closed shift of `staff_shifts`.
struct ShiftRow {
    QString userId;
    QDateTime clockIn;
    QDateTime clockOut;
    bool isLate = false;
    int lateMinutes = 0;

    // Throws RowFormatError for a row without user, or with a clock-in or clock-out that is not an instant.
    static ShiftRow fromMap(const Json &row);
};

struct StaffShiftSummary {
    QString staffName;
    qint64 totalSeconds = 0;    // whole minutes, in seconds
    qint64 overtimeSeconds = 0; // exact: a threshold in hundredths of an hour is a whole number of seconds
    int workDays = 0;
    int lateCount = 0;
    int totalLateMinutes = 0;

    double totalHours() const { return double(totalSeconds) / 3600.0; }
    double overtimeHours() const { return double(overtimeSeconds) / 3600.0; }
};

// The shift window of a period, as UTC instants: [start, end).
struct PeriodWindow {
    QDateTime start;
    QDateTime end;

    static PeriodWindow of(const QDate &fromDate, const QDate &toDate);
    // "2025-02-28T17:00:00.000Z"
    QString startText() const;
    QString endText() const;
};

// `otThresholdHundredths`: hours of one shift beyond which time is overtime (800 = 8 h; strictly more counts).
StaffShiftSummary _aggregateOneUser(const QList<ShiftRow> &rows, const QString &staffName, int otThresholdHundredths);

} // namespace app::tinhluong
