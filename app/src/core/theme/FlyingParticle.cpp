/*
 * Draws a dot that moves along a curved path over its parent widget. An animation runs an eased
 * progress from 0 to 1; each value is stored, moves the widget and requests a repaint. Position,
 * scale and opacity all come from frameAt(), so placement and painting agree. The end of the
 * animation is signalled, but hiding and deleting the widget is left to the owner.
 */
#include "core/theme/FlyingParticle.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Room for the largest drawing: the dot with its glow at the start scale.
int sideLength() {
    // Radius 12 + 2 + 6 = 20, so the side is 2 * 20 * 2.5 + 4 = 104.
    const qreal radius = FlyingParticle::kDiameter / 2 + FlyingParticle::kGlowSpread + FlyingParticle::kGlowBlur;
    return int(std::ceil(2 * radius * FlyingParticle::kStartScale)) + 4;
}

// A small burger: bun top, filling, bun bottom, in a box of `size` centred on the origin.
void drawFoodIcon(QPainter &p, qreal size) {
    const qreal h = size / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath top;
    top.moveTo(-h, -0.1 * size);
    // Starts at the left edge and sweeps clockwise over the top; the box's centre lies at -0.1 *
    // size, level with the starting point.
    top.arcTo(QRectF(-h, -h, size, size * 0.8), 180, -180);
    top.closeSubpath();
    p.drawPath(top);
    p.drawRoundedRect(QRectF(-h, 0.02 * size, size, 0.14 * size), 0.05 * size, 0.05 * size);
    p.drawRoundedRect(QRectF(-h, 0.26 * size, size, 0.22 * size), 0.1 * size, 0.1 * size);
}

} // namespace

QEasingCurve FlyingParticle::curve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return c;
}

FlyingParticle::Frame FlyingParticle::frameAt(qreal t, QPointF start, QPointF end) {
    // y grows downwards, so subtracting lifts the arc. The curve gets halfway to the control
    // point: 80 above the midpoint at t = 0.5.
    const QPointF control((start.x() + end.x()) / 2, (start.y() + end.y()) / 2 - kArcLift);
    const qreal u = 1 - t;
    Frame f;
    f.centre = u * u * start + 2 * u * t * control + t * t * end;
    f.scale = kStartScale * u + kEndScale * t;
    // At t = 0.925 this gives 0.075 / 0.15 = 0.5.
    f.opacity = t < kFadeFrom ? 1.0 : std::clamp((1 - t) / (1 - kFadeFrom), 0.0, 1.0);
    return f;
}

FlyingParticle::FlyingParticle(QWidget *overlay, QPointF start, QPointF end, QColor color, int durationMs)
    : QWidget(overlay), m_start(start), m_end(end), m_color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    const int side = sideLength();
    // The size must be set before setProgress(), which centres the widget by its width and height.
    resize(side, side);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Listeners of landed() find the particle at its end position.
        setProgress(1.0);
        emit landed();
    });
    setProgress(0.0);
}

void FlyingParticle::start() {
    show();
    raise();
    m_animation->start();
}

void FlyingParticle::setProgress(qreal t) {
    m_t = t;
    const QPointF c = frameAt(t, m_start, m_end).centre;
    move(qRound(c.x() - width() / 2.0), qRound(c.y() - height() / 2.0));
    update();
}

void FlyingParticle::paintEvent(QPaintEvent *) {
    const Frame f = currentFrame();
    // At t = 1 nothing is painted, so a landed particle is invisible even before its removal.
    if (f.opacity <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(f.opacity);
    // The dot is centred on the flight point; the widget sits on whole pixels.
    p.translate(f.centre - QPointF(pos()));
    // Scaling after the translation shrinks the drawing around the flight point.
    p.scale(f.scale, f.scale);

    const qreal r = kDiameter / 2;
    const qreal glow = r + kGlowSpread + kGlowBlur;
    QColor glowColor = m_color;
    glowColor.setAlphaF(0.4 * m_color.alphaF());
    QColor clear = glowColor;
    clear.setAlpha(0);
    QRadialGradient gradient(QPointF(0, 0), glow);
    gradient.setColorAt(0, glowColor);
    // Full glow colour up to (12 + 2) / 20 = 0.7 of the radius, then a fade in alpha alone.
    gradient.setColorAt((r + kGlowSpread) / glow, glowColor);
    gradient.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QPointF(0, 0), glow, glow);

    p.setBrush(m_color);
    p.drawEllipse(QPointF(0, 0), r, r);
    drawFoodIcon(p, kIconSize);
}

} // namespace app

#include "moc_FlyingParticle.cpp"
