/*
 * Watches the mouse and wheel events of a scroll area's viewport through a filter on the
 * application, and runs a refresh task when the list is pulled past its top. Drag and wheel keep
 * separate state but end in the same trigger, which refuses while a refresh runs. A coroutine then
 * awaits the task and clears the busy state, unless the object has gone meanwhile.
 */
#include "platform/ui/PullToRefresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QWheelEvent>

namespace platform::ui {

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> onRefresh)
    : QObject(area), m_area(area), m_onRefresh(std::move(onRefresh)) {
    setObjectName(QStringLiteral("pullToRefresh"));
    m_strip = new QProgressBar(area);
    m_strip->setObjectName(QStringLiteral("pullRefreshStrip"));
    m_strip->setRange(0, 0);
    m_strip->setTextVisible(false);
    m_strip->setFixedHeight(3);
    m_strip->hide();
    area->installEventFilter(this);
    // Presses land on the rows inside the list, so they are looked at on their way in.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() { qApp->removeEventFilter(this); }

QAbstractScrollArea *PullToRefresh::area() const { return qobject_cast<QAbstractScrollArea *>(m_area.data()); }

bool PullToRefresh::atTop() const {
    const QAbstractScrollArea *list = area();
    // A list too short to scroll has its value at the minimum, so it counts as at the top.
    return list && list->verticalScrollBar()->value() <= list->verticalScrollBar()->minimum();
}

bool PullToRefresh::inside(QObject *watched) const {
    auto *w = qobject_cast<QWidget *>(watched);
    const QAbstractScrollArea *list = area();
    // The scroll bars lie outside the viewport, so dragging one down is not a pull.
    return w && list && (w == list->viewport() || list->viewport()->isAncestorOf(w));
}

void PullToRefresh::placeStrip() {
    if (const QAbstractScrollArea *list = area()) m_strip->setGeometry(0, 0, list->width(), m_strip->height());
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == m_area.data()) placeStrip();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !inside(watched)) break;
        m_pressed = true;
        m_pulled = false;
        m_pressY = int(e->globalPosition().y());
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed || m_pulled || !inside(watched)) break;
        auto *e = static_cast<QMouseEvent *>(event);
        // Measured from the press: pressed at y 300, the pull starts at 364. m_pulled is set even
        // when trigger() refuses, so the release is still swallowed.
        if (atTop() && int(e->globalPosition().y()) - m_pressY >= kDragDistance) {
            m_pulled = true;
            trigger();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed || !inside(watched)) break;
        m_pressed = false;
        // A pull is not a tap on the row it started on.
        if (m_pulled) {
            m_pulled = false;
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        if (!inside(watched)) break;
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        if (dy <= 0 || !atTop()) {
            m_wheel = 0;
            break;
        }
        // Small turns add up: deltas of 50, 50 and 30 reach 130 and trigger, unless a turn down or
        // away from the top clears the sum.
        m_wheel += dy;
        if (m_wheel >= 120) {
            m_wheel = 0;
            trigger();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PullToRefresh::trigger() {
    if (m_refreshing || !m_onRefresh) return;
    // The flag and the strip are set before run(), because a task that ends without suspending
    // clears both within that call.
    m_refreshing = true;
    placeStrip();
    m_strip->show();
    m_strip->raise();
    run(QPointer<PullToRefresh>(this), m_onRefresh);
}

// Static, with its arguments copied into the coroutine's frame: the callback outlives this object
// if the list is destroyed during the wait, and `self` then reads null.
QCoro::Task<> PullToRefresh::run(QPointer<PullToRefresh> self, std::function<QCoro::Task<>()> onRefresh) {
    try {
        co_await onRefresh();
    } catch (...) {
        // The list shows its own errors.
    }
    if (!self) co_return;
    self->m_refreshing = false;
    self->m_strip->hide();
    emit self->finished();
}

} // namespace platform::ui

#include "moc_PullToRefresh.cpp"
