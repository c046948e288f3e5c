#pragma once
// "Now" of the production, overview and report tabs: one clock tests can set.
//
//   const QDateTime now = KhoProClock::now();
//   KhoProClock::setClockForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)); });
#include <QDateTime>
#include <functional>

namespace app::khopro {

class KhoProClock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Tests: the current local time (nullptr: the real one).
    static void setClockForTests(std::function<QDateTime()> clock);
};

} // namespace app::khopro
