/*
 * Turns left-button events on a plain widget into one tap, through an event filter object that is
 * the widget's child and goes with it. A press passes `accepts`, runs `pressed`, starts the
 * long-press timer and turns the pressed look on; moves switch that look; the release decides
 * whether `tapped` runs, at once or after `actAfterMs`. Callbacks such as `tapped` may destroy the
 * widget and this object with it, so they run from local copies, with a QPointer checked before
 * members are used again.
 */
#include "platform/ui/Tap.h"

#include "platform/ui/UnderWay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

namespace {
const char *const kTapName = "tapRule";
}

Tap::Tap(QWidget *widget) : QObject(widget), m_widget(widget) {
    setObjectName(QString::fromLatin1(kTapName));
    widget->installEventFilter(this);
}

Tap *Tap::on(QWidget *widget) {
    if (!widget) return nullptr;
    if (Tap *tap = of(widget)) return tap;
    return new Tap(widget);
}

// Replaces the action of a tap the widget already has; its other settings stay.
Tap *Tap::on(QWidget *widget, std::function<void()> tapped) {
    Tap *tap = on(widget);
    if (tap) tap->tapped = [tapped = std::move(tapped)](const TapPoint &) {
        if (tapped) tapped();
    };
    return tap;
}

Tap *Tap::of(const QWidget *widget) {
    // (no meta-object of its own: found by name)
    QObject *tap = widget ? widget->findChild<QObject *>(QString::fromLatin1(kTapName), Qt::FindDirectChildrenOnly)
                          : nullptr;
    return dynamic_cast<Tap *>(tap);
}

void Tap::setInside(bool inside) {
    if (inside == m_inside) return;
    m_inside = inside;
    // Runs after `m_inside` has changed, so `isPressed()` already gives the new state inside the
    // callback.
    if (const auto look = pressedChanged) look(inside);
}

void Tap::cancel() {
    if (m_long) m_long->stop();
    if (!m_down) return;
    m_down = false;
    setInside(false);
}

bool Tap::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_widget) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton) return m_down; // another button while a press is held: held back
        if (!m_widget->isEnabled()) return false;
        if (m_underWay) { // the last tap has not acted yet
            e->accept();
            m_swallowRelease = true;
            return true;
        }
        // A press while one is held: the release of that one went elsewhere (a popup took it); this one starts over.
        cancel();
        const QPoint pos = e->position().toPoint();
        if (accepts && !accepts(pos)) return false;
        e->accept();
        m_down = true;
        m_longFired = false;
        m_pressPos = pos;
        if (const auto start = pressed) {
            QPointer<Tap> self(this);
            start(pos);
            if (!self || !m_down) return true;
        }
        if (longPressMs > 0 && longPressed) {
            if (!m_long) {
                m_long = new QTimer(this);
                m_long->setSingleShot(true);
                connect(m_long, &QTimer::timeout, this, [this] {
                    // Held outside the widget when the time is up: no long press, and sliding back
                    // in still allows a tap.
                    if (!m_down || !m_inside) return;
                    // Set before the look goes off: later moves then leave it off, and the release
                    // is no tap.
                    m_longFired = true;
                    const auto fire = longPressed;
                    QPointer<Tap> self(this);
                    setInside(false);
                    if (self && fire) fire();
                });
            }
            m_long->start(longPressMs);
        }
        setInside(true);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_down) return false;
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Horizontal and vertical distance are added: with a drag distance of 10, a move of 6
        // across and 5 down counts 11 and is a drag. Without `dragCancels` that only ends the long
        // press.
        if ((pos - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
            if (m_long) m_long->stop();
            if (dragCancels) {
                cancel();
                return false;
            }
        }
        if (!m_longFired) setInside(m_widget->rect().contains(pos));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Pairs with the press held back while the last tap was under way, even if that tap has
        // acted since.
        if (e->button() == Qt::LeftButton && m_swallowRelease) {
            m_swallowRelease = false;
            e->accept();
            return true;
        }
        if (e->button() != Qt::LeftButton || !m_down) return false;
        if (m_long) m_long->stop();
        m_down = false;
        // Judged by where the release itself falls, not by the last move seen.
        const bool tap = !m_longFired && m_widget->rect().contains(e->position().toPoint());
        const TapPoint at{e->position().toPoint(), e->globalPosition().toPoint(), m_pressPos};
        e->accept();
        // The widget (and this) may go in either call: nothing of them is read afterwards.
        const auto act = tapped;
        QPointer<Tap> self(this);
        setInside(false);
        if (!self || !tap || !act) return true;
        if (actAfterMs > 0) {
            m_underWay = true;
            UnderWay::begin(this, m_widget);
            // With `this` as context, the timer drops the action if the tap is destroyed first.
            // The state is cleared before `act`, which may destroy this object or open a dialog in
            // the same window.
            QTimer::singleShot(actAfterMs, this, [this, act, at] {
                m_underWay = false;
                UnderWay::end(this);
                act(at);
            });
            return true;
        }
        act(at);
        return true;
    }
    case QEvent::Hide:
        cancel();
        return false;
    case QEvent::EnabledChange:
        if (!m_widget->isEnabled()) cancel();
        return false;
    default:
        return false;
    }
}

} // namespace platform::ui
