#pragma once
// The report's day buttons: the selected moment moves by one calendar day (24 hours would skip or repeat a
// day where the clocks change), forward only until it is past today.
//
//   selected = previousReportDay(selected);
//   selected = nextReportDay(selected, OpsClock::now());   // today → tomorrow once, then unchanged
#include <QDateTime>

namespace app::ops {

QDateTime previousReportDay(const QDateTime &selected);
// One day on while `selected` is before the start of the day after `now`; otherwise `selected` itself.
QDateTime nextReportDay(const QDateTime &selected, const QDateTime &now);

} // namespace app::ops
