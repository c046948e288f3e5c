#include "shared/widgets/PressGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

const char *const kGuardName = "pressGuard";

// Within the tolerance of `at` on both axes.
bool withinTolerance(QPointF global, QPoint at) {
    const QPointF d = global - QPointF(at);
    const int tolerance = PressGuard::tolerance();
    return std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance;
}

} // namespace

PressGuard::PressGuard(QWidget *item, QPoint global)
    : QObject(item), m_item(item), m_at(global), m_interval(QApplication::doubleClickInterval()) {
    setObjectName(QString::fromLatin1(kGuardName));
    m_since.start();
    qApp->installEventFilter(this);
    QTimer::singleShot(m_interval, this, [this] { lift(); });
}

void PressGuard::hold(QWidget *item, QPoint global) {
    if (!item || !qApp) return;
    new PressGuard(item, global);
}

int PressGuard::tolerance() {
    const QStyleHints *hints = QGuiApplication::styleHints();
    return std::max({hints->mouseDoubleClickDistance(), hints->touchDoubleTapDistance(), hints->startDragDistance()});
}

bool PressGuard::holds(const QWidget *widget, QPointF global) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        for (QObject *child : w->findChildren<QObject *>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
            if (auto *guard = dynamic_cast<PressGuard *>(child); guard && guard->covers(widget, global)) return true;
    return false;
}

bool PressGuard::covers(const QWidget *widget, QPointF global) const {
    if (m_lifted || !m_item || !widget || m_since.elapsed() >= m_interval) return false;
    if (widget != m_item && !m_item->isAncestorOf(widget)) return false;
    return withinTolerance(global, m_at);
}

void PressGuard::lift() {
    if (m_lifted) return;
    m_lifted = true;
    qApp->removeEventFilter(this);
    deleteLater();
}

bool PressGuard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        // The pointer moved away: whatever is under it now is what the person aims at.
        if (!withinTolerance(static_cast<QMouseEvent *>(event)->globalPosition(), m_at)) lift();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (!watched->isWidgetType()) return false;
        if (m_since.elapsed() >= m_interval) {
            lift();
            return false;
        }
        return covers(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event)->globalPosition());
    default:
        return false;
    }
}

} // namespace app
