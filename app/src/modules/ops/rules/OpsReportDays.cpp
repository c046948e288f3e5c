/*
 * Steps the report's moment by a day: today at 15:00 becomes tomorrow at 15:00, where the forward
 * step stops.
 */
#include "modules/ops/rules/OpsReportDays.h"

namespace app::ops {

QDateTime previousReportDay(const QDateTime &selected) { return selected.addDays(-1); }

QDateTime nextReportDay(const QDateTime &selected, const QDateTime &now) {
    const QDateTime limit(now.date().addDays(1), QTime(0, 0));
    return selected < limit ? selected.addDays(1) : selected;
}

} // namespace app::ops
