#pragma once
// When the member's checklist must be worked out again: at local midnight (a new day and weekday) and whenever
// a store shift starts or ends (another current shift).
//
//   QDateTime next = nextScheduleChange(now, shifts);   // strictly after now
//   OpsPeriod p = OpsPeriod::at(now, shifts);           // equal periods give equal checklists
#include "core/models/ShiftConfig.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace app::ops {

// The next local midnight strictly after `now`.
QDateTime nextMidnight(const QDateTime &now);
// The earliest of the next local midnight and the next minute at which one of the shifts starts or ends.
QDateTime nextScheduleChange(const QDateTime &now, const QList<ShiftConfig> &shifts);

// The day and the current shift at a moment. Two periods are equal when both agree, whatever `at` holds.
struct OpsPeriod {
    QDate day;
    std::optional<QString> shiftId;
    QDateTime moment;  // when the period was taken

    bool operator==(const OpsPeriod &o) const { return day == o.day && shiftId == o.shiftId; }

    static OpsPeriod at(const QDateTime &now, const QList<ShiftConfig> &shifts);
};

} // namespace app::ops
