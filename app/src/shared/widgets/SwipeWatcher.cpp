#include "shared/widgets/SwipeWatcher.h"

#include "platform/ui/SidewaysScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>

namespace app {

SwipeWatcher::SwipeWatcher(QWidget *body, std::function<bool(int)> onSwipe, QObject *parent)
    : QObject(parent), m_body(body), m_onSwipe(std::move(onSwipe)) {
    qApp->installEventFilter(this);
}

SwipeWatcher::~SwipeWatcher() { qApp->removeEventFilter(this); }

bool SwipeWatcher::inside(QObject *watched) const {
    auto *w = qobject_cast<QWidget *>(watched);
    return m_enabled && w && m_body && (w == m_body || m_body->isAncestorOf(w)) && m_body->isVisible();
}

bool SwipeWatcher::end(QPoint at) {
    if (!m_tracking) return false;
    m_tracking = false;
    const QPoint d = at - m_from;
    if (qAbs(d.x()) < kDistance || qAbs(d.x()) <= 2 * qAbs(d.y())) return false;
    return m_onSwipe && m_onSwipe(d.x() < 0 ? 1 : -1);
}

// A press and its release reach this filter once for each widget they pass on the way up: the first one inside the
// body starts a swipe, and every release ends it, so a swipe only ever ends a press this watcher saw.
bool SwipeWatcher::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && inside(watched)) {
            // A press on a strip that scrolls sideways drags the strip, not the tabs (on its way up from the strip
            // too).
            using platform::ui::SidewaysScroll;
            const QAbstractScrollArea *strip = SidewaysScroll::stripOf(static_cast<QWidget *>(watched));
            m_tracking = !SidewaysScroll::holdsPress() && (!strip || !SidewaysScroll::of(strip)->scrolls());
            m_from = e->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton) break;
        if (inside(watched)) return end(e->globalPosition().toPoint());
        m_tracking = false;
        break;
    }
    case QEvent::TouchBegin: {
        auto *e = static_cast<QTouchEvent *>(event);
        if (inside(watched) && !e->points().isEmpty()) {
            m_tracking = true;
            m_from = e->points().first().globalPosition().toPoint();
        }
        break;
    }
    case QEvent::TouchEnd: {
        auto *e = static_cast<QTouchEvent *>(event);
        if (inside(watched) && !e->points().isEmpty()) return end(e->points().first().globalPosition().toPoint());
        m_tracking = false;
        break;
    }
    case QEvent::TouchCancel:
        m_tracking = false;
        break;
    default:
        break;
    }
    return false;
}

} // namespace app

#include "moc_SwipeWatcher.cpp"
