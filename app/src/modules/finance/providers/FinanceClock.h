#pragma once
// The cash book's clock: the device's local time (tests set their own).
#include <QDateTime>
#include <functional>

namespace app {

QDateTime financeNow();
// nullptr puts the real clock back.
void setFinanceClockForTests(std::function<QDateTime()> clock);

} // namespace app
