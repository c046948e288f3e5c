#pragma once
#include "core/models/ShiftRecord.h"

#include <QDateTime>
#include <optional>

// A member's shift from `in` to `out` (open without one).
inline app::ShiftRecord shift(const QString &name, QDateTime in, std::optional<QDateTime> out) {
    app::ShiftRecord r;
    r.id = name + in.toString(Qt::ISODate);
    r.staffName = name;
    r.clockIn = in;
    r.clockOut = out;
    return r;
}
