/*
 * Supplies the local time from one shared replaceable function, or from the system while that
 * function is empty, and formats days as text.
 */
#include "modules/ops/rules/OpsClock.h"

namespace app::ops {

namespace {
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime OpsClock::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

QString OpsClock::dateText(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

void OpsClock::setClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

} // namespace app::ops
