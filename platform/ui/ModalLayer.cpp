#include "platform/ui/ModalLayer.h"

#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace platform::ui {

ModalLayer::ModalLayer(QWidget *panel, QColor scrim, QWidget *parent)
    : QWidget(parent), m_panel(panel), m_scrim(scrim) {
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setParent(this);
    m_panel->installEventFilter(this);
    // A tap on the scrim (its press and its release outside the panel) asks to dismiss; a press on the panel goes
    // on to the panel's drag.
    const auto onScrim = [this](QPoint at) { return !m_panel || !m_panel->geometry().contains(at); };
    Tap *tap = Tap::on(this);
    tap->accepts = onScrim;
    tap->tapped = [this, onScrim](const TapPoint &at) {
        if (!onScrim(at.pos)) return;
        if (auto *nav = Navigator::of(this)) nav->dismissByBarrier(this);
    };
}

void ModalLayer::setScrimOpacity(qreal value) {
    m_scrimOpacity = value;
    update();
}

void ModalLayer::animateIn() {
    relayout();
    auto *a = new QPropertyAnimation(this, "scrimOpacity", this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(Motion::duration(200));
    if (Motion::instant()) setScrimOpacity(1.0);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

QAbstractAnimation *ModalLayer::animateOut() {
    auto *a = new QPropertyAnimation(this, "scrimOpacity", this);
    a->setStartValue(m_scrimOpacity);
    a->setEndValue(0.0);
    a->setDuration(Motion::duration(150));
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

void ModalLayer::relayout() {
    if (m_panel) m_panel->setGeometry(panelGeometry(rect()));
}

void ModalLayer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QColor c = m_scrim;
    c.setAlphaF(c.alphaF() * m_scrimOpacity);
    p.fillRect(rect(), c);
}

// A press inside the panel that none of its children took (the scrim's presses are the tap's).
void ModalLayer::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_dragging = m_panel && event->button() == Qt::LeftButton && panelPressed(event->position().toPoint());
}

void ModalLayer::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragging) panelDragged(event->position().toPoint());
    event->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging) {
        m_dragging = false;
        panelReleased(event->position().toPoint());
    }
    event->accept();
}

void ModalLayer::resizeEvent(QResizeEvent *) { relayout(); }

bool ModalLayer::eventFilter(QObject *watched, QEvent *event) {
    // The content asked for a new size (text appeared, a row was added): place the panel again.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::ui

#include "moc_ModalLayer.cpp"
