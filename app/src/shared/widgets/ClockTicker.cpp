/*
 * Runs a chain of single-shot waits: each tick calls the callback and then asks afresh how long to
 * wait, while showing or hiding the watched widget starts or stops the chain.
 */
#include "shared/widgets/ClockTicker.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace app {

ClockTicker::ClockTicker(QWidget *widget, std::function<std::optional<qint64>()> msToNext, std::function<void()> tick)
    : QObject(widget), m_widget(widget), m_msToNext(std::move(msToNext)), m_tick(std::move(tick)),
      m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { tickNow(); });
    widget->installEventFilter(this);
    reschedule();
}

void ClockTicker::reschedule() {
    m_timer->stop();
    if (!m_widget || !m_widget->isVisible()) return;
    const std::optional<qint64> wait = m_msToNext();
    if (!wait) return;
    // A wait of 0 or less becomes 1 ms, and one of ten minutes becomes 60 s, so tick can also run
    // before the named instant.
    m_timer->start(int(std::clamp<qint64>(*wait, 1, 60000)));
}

void ClockTicker::tickNow() {
    if (m_tick) m_tick();
    reschedule();
}

bool ClockTicker::isActive() const { return m_timer->isActive(); }

qint64 ClockTicker::msToNextDay(const QDateTime &now) {
    const QDateTime local = now.toLocalTime();
    // Goes by the calendar date instead of adding 24 hours, so days with a clock change come out
    // right; 23:59:30 gives 30000.
    return local.msecsTo(QDateTime(local.date().addDays(1), QTime(0, 0), Qt::LocalTime));
}

bool ClockTicker::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_widget) {
        if (event->type() == QEvent::Show)
            tickNow();
        else if (event->type() == QEvent::Hide)
            m_timer->stop();
    }
    return false;
}

} // namespace app
