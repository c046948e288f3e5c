#include "core/widgets/ProgressRing.h"

#include "platform/ui/Motion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace app {

ProgressRing::ProgressRing(int diameter, QColor color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_color(std::move(color)), m_spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void ProgressRing::showEvent(QShowEvent *) {
    if (!platform::ui::Motion::instant()) m_spin->start();
}

void ProgressRing::hideEvent(QHideEvent *) { m_spin->stop(); }

void ProgressRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = qMax(2.0, m_diameter / 9.0);
    QPen pen(m_color, w, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    p.drawArc(r, int(-m_angle * 16), 270 * 16);
}

} // namespace app
