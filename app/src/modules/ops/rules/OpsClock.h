#pragma once
// The checklists' clock: the local date and time that decide "today" and the current shift.
//
//   QDate today = OpsClock::today();       QString text = OpsClock::dateText(today);   // "2025-03-01"
//   OpsClock::setClockForTests([] { return QDateTime::currentDateTime().addSecs(offset); });
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace app::ops {

class OpsClock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // A day as `log_date` text: four-digit year, two-digit month and day joined by "-".
    static QString dateText(const QDate &day);
    // Tests: the current local time (nullptr: the real one).
    static void setClockForTests(std::function<QDateTime()> clock);
};

} // namespace app::ops
