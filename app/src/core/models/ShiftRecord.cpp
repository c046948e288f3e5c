/*
 * Works out how long an attendance lasted and writes it as short text.
 */
#include "core/models/ShiftRecord.h"

namespace app {

qint64 ShiftRecord::durationSecs(const QDateTime &now) const {
    const QDateTime end = clockOut.value_or(now);
    // A clock-in later than the end, as when the device clock runs behind, counts as 0.
    return std::max<qint64>(0, clockIn.secsTo(end));
}

QString ShiftRecord::durationStr(const QDateTime &now) const { return durationText(durationSecs(now)); }

QString ShiftRecord::durationText(qint64 seconds) {
    // Leftover seconds are dropped: 29159 s is 485 minutes, shown as "8h05".
    const qint64 totalMinutes = seconds / 60;
    const qint64 h = totalMinutes / 60;
    const qint64 m = totalMinutes % 60;
    if (h < 1) return QString::number(totalMinutes) + QLatin1Char('p');
    return QString::number(h) + QLatin1Char('h') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace app
