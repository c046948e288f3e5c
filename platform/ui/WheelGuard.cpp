#include "platform/ui/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace platform::ui {

namespace {

QPointer<WheelGuard> &installedGuard() {
    static QPointer<WheelGuard> guard;
    return guard;
}

bool holdsFocus(const QWidget *widget) {
    // The window's focus widget stays while the window is in the background: a field chosen there keeps the
    // wheel when the pointer comes back.
    const QWidget *focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

void WheelGuard::install() {
    if (installedGuard() || !QCoreApplication::instance()) return;
    auto *guard = new WheelGuard(QCoreApplication::instance());
    installedGuard() = guard;
    QCoreApplication::instance()->installEventFilter(guard);
}

bool WheelGuard::isInstalled() { return !installedGuard().isNull(); }

bool WheelGuard::guards(const QWidget *widget) {
    if (!widget) return false;
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)) return true;
    // Scroll bars are how the page scrolls: they keep the wheel.
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!guards(widget)) return false;
    if (type == QEvent::Polish) {
        // Qt focuses a wheel-focus control under the wheel before anyone sees the event: a click or Tab only.
        if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (holdsFocus(widget)) return false;
    // Not delivered, and left unaccepted: Qt hands the wheel on to the parent, up to the scrolling page.
    event->ignore();
    return true;
}

} // namespace platform::ui
