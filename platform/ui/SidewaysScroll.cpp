#include "platform/ui/SidewaysScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace platform::ui {

namespace {

// One watcher on the application for every strip: a press lands on what the strip holds (a chip), so presses,
// moves and releases are looked at on their way in, and the wheel where the strip's viewport gets it.
class Follower : public QObject {
public:
    static Follower &instance() {
        static Follower *follower = [] {
            auto *f = new Follower(qApp);
            qApp->installEventFilter(f);
            return f;
        }();
        return *follower;
    }

    bool holding() const { return m_press.active; }
    bool dragging() const { return m_press.dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (m_sending || !watched->isWidgetType()) return false;
        switch (event->type()) {
        case QEvent::Wheel:
            return wheel(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event));
        case QEvent::MouseButtonPress:
            press(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
            return false;
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    struct Press {
        QPointer<QAbstractScrollArea> area;
        QPointer<QWidget> target; // the widget the press went to
        QPointF from;             // on the screen
        quint64 timestamp = 0;
        int startValue = 0;
        bool active = false;
        bool dragging = false;
    };

    // A plain wheel over a strip that cannot scroll down scrolls it sideways; the horizontal bar takes a vertical
    // turn as a sideways one, and leaves it to the page at either end.
    bool wheel(QWidget *watched, QWheelEvent *e) {
        auto *area = qobject_cast<QAbstractScrollArea *>(watched->parentWidget());
        if (!area || area->viewport() != watched || !SidewaysScroll::of(area)) return false;
        // A strip that scrolls down too keeps the wheel for that (one without a vertical bar never scrolls down).
        const QScrollBar *down = area->verticalScrollBar();
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && down->maximum() > down->minimum())
            return false;
        if (e->angleDelta().x() != 0 || e->angleDelta().y() == 0) return false; // a sideways wheel: the area's own
        QScrollBar *across = area->horizontalScrollBar();
        if (across->maximum() <= across->minimum()) return false;
        e->setAccepted(false);
        m_sending = true;
        QCoreApplication::sendEvent(across, e);
        m_sending = false;
        return e->isAccepted();
    }

    void press(QWidget *watched, QMouseEvent *e) {
        // The same press on its way up from a child that did not take it.
        if (m_press.active && e->timestamp() == m_press.timestamp && e->globalPosition() == m_press.from) return;
        m_press = Press{};
        if (e->button() != Qt::LeftButton) return;
        QAbstractScrollArea *area = SidewaysScroll::stripOf(watched);
        if (!area || !SidewaysScroll::of(area)->scrolls()) return;
        m_press.area = area;
        m_press.target = watched;
        m_press.from = e->globalPosition();
        m_press.timestamp = e->timestamp();
        m_press.startValue = area->horizontalScrollBar()->value();
        m_press.active = true;
    }

    bool move(QMouseEvent *e) {
        if (!m_press.active) return false;
        if (!m_press.area || !(e->buttons() & Qt::LeftButton)) {
            m_press = Press{};
            return false;
        }
        const QPointF d = e->globalPosition() - m_press.from;
        if (!m_press.dragging) {
            if (d.manhattanLength() <= QApplication::startDragDistance()) return false;
            if (qAbs(d.x()) < qAbs(d.y())) { // up or down: not the strip's
                m_press = Press{};
                return false;
            }
            m_press.dragging = true;
            cancelPress(e->modifiers());
        }
        const int dx = qRound(d.x());
        QScrollBar *across = m_press.area->horizontalScrollBar();
        across->setValue(m_press.area->isRightToLeft() ? m_press.startValue + dx : m_press.startValue - dx);
        return true;
    }

    bool release(QMouseEvent *e) {
        if (!m_press.active || e->button() != Qt::LeftButton) return false;
        const bool dragged = m_press.dragging;
        m_press = Press{};
        // The drag's release is not a tap on what it started on.
        return dragged;
    }

    // The control under the press lets go of it as if the pointer had slid far off: no click, no tap.
    void cancelPress(Qt::KeyboardModifiers modifiers) {
        if (!m_press.target) return;
        const QPointF far(-1e6, -1e6);
        QMouseEvent letGo(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton, modifiers);
        m_sending = true;
        QCoreApplication::sendEvent(m_press.target, &letGo);
        m_sending = false;
    }

    Press m_press;
    bool m_sending = false;
};

} // namespace

SidewaysScroll::SidewaysScroll(QAbstractScrollArea *area) : QObject(area), m_area(area) {
    setObjectName(QStringLiteral("sidewaysScroll"));
    Follower::instance();
}

SidewaysScroll *SidewaysScroll::install(QAbstractScrollArea *area) {
    if (SidewaysScroll *own = of(area)) return own;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return new SidewaysScroll(area);
}

SidewaysScroll *SidewaysScroll::of(const QAbstractScrollArea *area) {
    return area ? area->findChild<SidewaysScroll *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QAbstractScrollArea *SidewaysScroll::stripOf(const QWidget *widget) {
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() == w && of(area)) return area;
    }
    return nullptr;
}

bool SidewaysScroll::holdsPress() { return Follower::instance().holding(); }

bool SidewaysScroll::isDragging() { return Follower::instance().dragging(); }

bool SidewaysScroll::scrolls() const {
    const QScrollBar *across = m_area->horizontalScrollBar();
    return across->maximum() > across->minimum();
}

} // namespace platform::ui

#include "moc_SidewaysScroll.cpp"
