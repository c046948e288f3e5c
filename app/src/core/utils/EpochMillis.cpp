/*
 * Parses ISO-8601 text with one pattern into microseconds since the epoch, and derives
 * milliseconds from those. isoTextToMicros does the parsing, isoTextToMs floors its result, and
 * _toMs accepts a JSON integer or string and puts 0 where the others return none.
 */
#include "core/utils/EpochMillis.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

namespace app {

std::optional<qint64> isoTextToMicros(const QString &text) {
    // Year-month-day, then optionally a time with seconds, a fraction and a zone ("Z", "+07", "+0700", "+07:00").
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;

    // The pattern only counts digits, so month 13 or hour 24 gets this far and is refused by the
    // isValid checks below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Digits past the microsecond are dropped: the earlier microsecond.
    const int micro = m.captured(7).isEmpty() ? 0 : m.captured(7).left(6).leftJustified(6, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, micro / 1000);
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    // QTime holds no more than milliseconds, so the rest travels separately: ".1234567" gives
    // micro 123456, of which 123 goes into the time and 456 is added at the end.
    const qint64 extra = micro % 1000;
    if (m.captured(8).isEmpty()) return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch() * 1000 + extra;
    const qint64 utcMs = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    if (m.captured(9).isEmpty()) return utcMs * 1000 + extra; // "Z"
    const int offsetMinutes = m.captured(10).toInt() * 60 + (m.captured(11).isEmpty() ? 0 : m.captured(11).toInt());
    const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
    // A "+" zone is ahead of UTC, so its offset is subtracted: 07:00+07:00 is 00:00 UTC.
    return (utcMs - sign * qint64(offsetMinutes) * 60000) * 1000 + extra;
}

std::optional<qint64> isoTextToMs(const QString &text) {
    // The earlier millisecond (floor, also before the epoch).
    const std::optional<qint64> micros = isoTextToMicros(text);
    if (!micros) return std::nullopt;
    // Integer division truncates toward zero, so negatives are rounded by hand: -1500 gives -(2499
    // / 1000) = -2, while -1000 stays -1.
    return *micros >= 0 ? *micros / 1000 : -((-*micros + 999) / 1000);
}

qint64 _toMs(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    // A text that does not parse gives the same 0 as the epoch itself, so callers cannot tell them
    // apart.
    if (value.is_string()) return isoTextToMs(QString::fromStdString(value.get<std::string>())).value_or(0);
    return 0;
}

} // namespace app
