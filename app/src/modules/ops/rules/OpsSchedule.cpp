/*
 * Works out the next moment at which the day or the current shift can change, and captures both as
 * a period that can be compared with a later one.
 */
#include "modules/ops/rules/OpsSchedule.h"

#include "modules/ops/rules/OpsAssignment.h"

namespace app::ops {

QDateTime nextMidnight(const QDateTime &now) { return QDateTime(now.date().addDays(1), QTime(0, 0)); }

QDateTime nextScheduleChange(const QDateTime &now, const QList<ShiftConfig> &shifts) {
    // Midnight is the upper bound and the answer without shifts. At 10:20, a shift from 06:00 to
    // 14:00 gives 14:00: minute 360 has passed, 840 is ahead.
    QDateTime next = nextMidnight(now);
    const int minuteNow = now.time().hour() * 60 + now.time().minute();
    for (const ShiftConfig &shift : shifts) {
        for (const int minute : {shift.startHour * 60 + shift.startMinute, shift.endHour * 60 + shift.endMinute}) {
            // Minutes after the current one, today; earlier ones come back after midnight, which is sooner.
            if (minute <= minuteNow || minute >= 24 * 60) continue;
            const QDateTime at(now.date(), QTime(minute / 60, minute % 60));
            if (at > now && at < next) next = at;
        }
    }
    return next;
}

OpsPeriod OpsPeriod::at(const QDateTime &now, const QList<ShiftConfig> &shifts) {
    return OpsPeriod{now.date(), detectCurrentShift(shifts, now), now};
}

} // namespace app::ops
