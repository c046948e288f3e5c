/*
 * Reads a store's daily shift and answers whether a given moment falls in it. Hours and minutes
 * are kept as read, with no check against 0–23 or 0–59. Comparisons are made in minutes since
 * midnight, which lets one rule set cover day shifts, night shifts and whole-day shifts.
 */
#include "core/models/ShiftConfig.h"

#include "core/models/RowReader.h"
#include "core/models/StoreRole.h"

namespace app {

namespace {

// Accepts a missing or null column, unlike requireNumber below, which rejects both.
void expectNumber(const Json &row, const char *column) {
    const auto it = row.find(column);
    if (it != row.end() && !it->is_null() && !it->is_number())
        throw RowFormatError(QStringLiteral("store_shift_configs: cột %1 không phải số").arg(QLatin1String(column)));
}

void requireNumber(const Json &row, const char *column) {
    const auto it = row.find(column);
    if (it == row.end() || !it->is_number())
        throw RowFormatError(QStringLiteral("store_shift_configs: thiếu cột số %1").arg(QLatin1String(column)));
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

ShiftConfig ShiftConfig::fromMap(const Json &row) {
    const RowReader r(row, "store_shift_configs");
    ShiftConfig s;
    s.id = r.requiredText("id");
    s.storeId = r.requiredText("store_id");
    s.name = r.requiredText("name");
    // Checked before wholeNumber, which would read a missing hour as 0 and so quietly start or end
    // the shift at midnight.
    requireNumber(row, "start_hour");
    requireNumber(row, "end_hour");
    s.startHour = r.wholeNumber("start_hour");
    s.startMinute = r.wholeNumber("start_minute");
    s.endHour = r.wholeNumber("end_hour");
    s.endMinute = r.wholeNumber("end_minute");
    s.color = r.text("color", QStringLiteral("#1C2151"));
    // Checked but not kept: a wrong kind still makes the row unreadable.
    expectNumber(row, "sort_order");
    r.expectBoolean("is_active");
    return s;
}

QString ShiftConfig::timeLabel() const {
    return twoDigits(startHour) + QLatin1Char(':') + twoDigits(startMinute) + QStringLiteral(" – ") +
           twoDigits(endHour) + QLatin1Char(':') + twoDigits(endMinute);
}

bool ShiftConfig::isCurrentShift(const QDateTime &at) const {
    // Takes the clock time in whatever zone `at` carries, so pass it in the zone the shift hours
    // are meant in.
    const QTime t = at.time();
    const int m = t.hour() * 60 + t.minute();
    const int s = startHour * 60 + startMinute;
    const int e = endHour * 60 + endMinute;
    // The end is exclusive: for 06:00–14:00, 14:00 is minute 840 and already outside, so
    // back-to-back shifts do not overlap.
    if (s < e) return s <= m && m < e;
    if (s == e) return true;
    // Past midnight one side is enough: for 22:00–06:00 (1320 and 360), 23:30 is 1410 and passes
    // the first test, 05:59 is 359 and passes the second, 12:00 is 720 and fails both.
    return m >= s || m < e;
}

QColor ShiftConfig::colorValue() const { return colorFromHex(color); }

} // namespace app
