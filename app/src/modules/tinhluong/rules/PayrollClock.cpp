/*
 * Keeps one replaceable time source for the process; while it is empty, payrollNow reads the
 * device's current local time.
 */
#include "modules/tinhluong/rules/PayrollClock.h"

namespace app::tinhluong {

namespace {
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime payrollNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void setPayrollClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

} // namespace app::tinhluong
