#pragma once
// The payroll screens' clock: the device's local date and time that decide "today" (the new period's month).
//
//   QDate today = payrollToday();
//   setPayrollClockForTests([] { return QDateTime(QDate(2028, 2, 15), QTime(9, 0)); });
#include <QDate>
#include <QDateTime>
#include <functional>

namespace app::tinhluong {

QDateTime payrollNow();
inline QDate payrollToday() { return payrollNow().date(); }
// nullptr puts the real clock back.
void setPayrollClockForTests(std::function<QDateTime()> clock);

} // namespace app::tinhluong
