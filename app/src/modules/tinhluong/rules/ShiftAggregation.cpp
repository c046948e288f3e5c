/*
 * Reads closed shifts from JSON rows and adds them up into one member's worked time for a period.
 * PeriodWindow gives the UTC bounds of the period, ShiftRow::fromMap checks and converts a row,
 * and _aggregateOneUser sums the rows. The sum filters neither by user nor by window, so the
 * caller must pass rows that already belong to both.
 */
#include "modules/tinhluong/rules/ShiftAggregation.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"

#include <QSet>

namespace app::tinhluong {

namespace {

constexpr qint64 kUtcPlus7Seconds = 7 * 3600;

QDateTime instantColumn(const RowReader &r, const char *column) {
    const QString text = r.requiredText(column);
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        throw RowFormatError(
            QStringLiteral("Không đọc được dòng staff_shifts: cột %1 không phải thời điểm").arg(QLatin1String(column)));
    return t;
}

} // namespace

ShiftRow ShiftRow::fromMap(const Json &row) {
    const RowReader r(row, "staff_shifts");
    ShiftRow s;
    s.userId = r.requiredText("user_id");
    s.clockIn = instantColumn(r, "clock_in");
    s.clockOut = instantColumn(r, "clock_out");
    s.isLate = r.boolean("is_late", false);
    s.lateMinutes = r.wholeNumber("late_minutes", 0);
    return s;
}

PeriodWindow PeriodWindow::of(const QDate &fromDate, const QDate &toDate) {
    PeriodWindow w;
    // Midnight at UTC+7 comes seven hours before midnight UTC: 2025-03-01 starts at 2025-02-28
    // 17:00 UTC.
    w.start = QDateTime(fromDate, QTime(0, 0), Qt::UTC).addSecs(-kUtcPlus7Seconds);
    w.end = QDateTime(toDate.addDays(1), QTime(0, 0), Qt::UTC).addSecs(-kUtcPlus7Seconds);
    return w;
}

QString PeriodWindow::startText() const { return rows::isoUtc(start); }
QString PeriodWindow::endText() const { return rows::isoUtc(end); }

StaffShiftSummary _aggregateOneUser(const QList<ShiftRow> &rows, const QString &staffName, int otThresholdHundredths) {
    StaffShiftSummary s;
    s.staffName = staffName;
    // Threshold in seconds: hundredths of an hour × 36.
    const qint64 thresholdSeconds = qint64(otThresholdHundredths) * 36;
    QSet<QDate> days;
    for (const ShiftRow &row : rows) {
        // A clock-out before the clock-in counts no time.
        const qint64 minutes = std::max<qint64>(0, row.clockIn.secsTo(row.clockOut) / 60);
        const qint64 seconds = minutes * 60;
        s.totalSeconds += seconds;
        // Overtime is judged shift by shift: with a threshold of 800 (28,800 s), 8 h 30 min 45 s
        // counts as 30,600 s and adds 1,800, while two shifts of 5 hours add none.
        if (seconds > thresholdSeconds) s.overtimeSeconds += seconds - thresholdSeconds;
        if (row.isLate) ++s.lateCount;
        // Minutes are added whether or not the row is flagged late, so they can be above 0 with a
        // late count of 0.
        if (row.lateMinutes > 0) s.totalLateMinutes += row.lateMinutes;
        // The set keeps one entry per start date: two shifts begun on the same day are one work
        // day, and a shift past midnight belongs to the day it began.
        days.insert(row.clockIn.toLocalTime().date());
    }
    s.workDays = int(days.size());
    return s;
}

} // namespace app::tinhluong
