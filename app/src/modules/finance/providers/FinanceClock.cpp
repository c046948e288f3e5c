/*
 * Supplies the current local time from a replaceable function, kept in a function-local static and
 * created on first use.
 */
#include "modules/finance/providers/FinanceClock.h"

namespace app {

namespace {
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime financeNow() { return clock() ? clock()().toLocalTime() : QDateTime::currentDateTime(); }

void setFinanceClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

} // namespace app
