/*
 * Animates one progress value from 0 to 1 after a press and repaints the widget at each change;
 * the widget's own painting then draws the disc from that value.
 */
#include "platform/ui/Ripple.h"

#include "platform/ui/Motion.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <QtMath>

namespace platform::ui {

Ripple::Ripple(QWidget *widget, int ms) : QObject(widget), m_widget(widget), m_ms(ms) {}

void Ripple::start(QPointF at) {
    m_centre = at;
    if (!m_anim) {
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            if (m_widget) m_widget->update();
        });
    }
    // A running animation ignores start(), so a second press needs this stop to begin again.
    m_anim->stop();
    m_anim->setDuration(qMax(1, Motion::duration(m_ms)));
    m_progress = 0;
    m_anim->start();
}

void Ripple::stop() {
    if (m_anim) m_anim->stop();
}

void Ripple::paint(QPainter &p, const QRectF &shape, const QColor &color) const {
    if (m_progress <= 0) return;
    QPointF centre = m_centre;
    if (!qIsFinite(centre.x()) || !qIsFinite(centre.y())) centre = shape.center();
    // For a 200 × 100 shape at progress 0.5 the radius is 85 and the opacity 0.175; at progress 1
    // the disc is fully transparent.
    const qreal radius = 0.85 * qMax(shape.width(), shape.height()) * m_progress;
    QColor c = color;
    c.setAlphaF(qBound(0.0, 0.35 * (1 - m_progress), 1.0));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

} // namespace platform::ui

#include "moc_Ripple.cpp"
