/*
 * Keeps one replaceable time source for the whole process; an empty function, the initial state,
 * means the system's local time.
 */
#include "modules/kho_chuyen_nghiep/rules/KhoProClock.h"

namespace app::khopro {

namespace {
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime KhoProClock::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void KhoProClock::setClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

} // namespace app::khopro
