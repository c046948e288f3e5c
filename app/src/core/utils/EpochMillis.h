#pragma once
// Stored times as milliseconds since the epoch, as the table-service and kitchen records read them.
#include <velico/Json.h>

#include <QString>
#include <QtGlobal>
#include <optional>

namespace app {

// An integer as it is; a text parsed as an ISO-8601 date-time ("Z" or an offset; without one it is local time)
// and rounded toward the earlier millisecond; anything else (null, a real number, a text that does not parse)
// gives 0. Never fails.
qint64 _toMs(const Json &value);

// The milliseconds of an ISO-8601 date or date-time text, or none when it does not parse.
std::optional<qint64> isoTextToMs(const QString &text);
// The same in microseconds (digits past the sixth of the fraction dropped).
std::optional<qint64> isoTextToMicros(const QString &text);

} // namespace app
