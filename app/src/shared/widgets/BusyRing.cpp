/*
 * Draws an arc that turns as a timer advances the angle paintEvent reads; the timer runs only
 * while the ring is shown, so a hidden one causes no wake-ups.
 */
#include "shared/widgets/BusyRing.h"

#include <QPainter>
#include <QTimer>

namespace app {

BusyRing::BusyRing(QColor color, int size, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_size(size), m_timer(new QTimer(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms makes a full turn in 45 ticks, about 0.72 s.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyRing::showEvent(QShowEvent *) { m_timer->start(); }
void BusyRing::hideEvent(QHideEvent *) { m_timer->stop(); }

void BusyRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = qMax(2.0, m_size / 9.0);
    p.setPen(QPen(m_color, w, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the ring clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

} // namespace app

#include "moc_BusyRing.cpp"
