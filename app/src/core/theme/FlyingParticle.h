#pragma once
// The particle of the add-to-cart animation: a coloured dot with a food icon that flies in an arc from where
// a product was tapped to the cart, shrinking, and fades out at the end.
#include <QColor>
#include <QEasingCurve>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace app {

class FlyingParticle : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 24;
    static constexpr qreal kArcLift = 160;       // control point above the midpoint
    static constexpr qreal kStartScale = 2.5;
    static constexpr qreal kEndScale = 0.15;
    static constexpr qreal kFadeFrom = 0.85;
    static constexpr qreal kIconSize = 11;
    static constexpr qreal kGlowBlur = 6;
    static constexpr qreal kGlowSpread = 2;

    struct Frame {
        QPointF centre;
        qreal scale = 1;
        qreal opacity = 1;
    };

    // Where and how the particle is drawn at eased progress t (0…1), for a flight from `start` to `end`.
    static Frame frameAt(qreal t, QPointF start, QPointF end);
    // cubic-bezier(0.4, 0.0, 0.2, 1.0)
    static QEasingCurve curve();

    // `start`/`end` in the coordinates of `overlay`, which becomes the parent.
    FlyingParticle(QWidget *overlay, QPointF start, QPointF end, QColor color, int durationMs);

    void start();
    QVariantAnimation *animation() const { return m_animation; }
    qreal progress() const { return m_t; }
    Frame currentFrame() const { return frameAt(m_t, m_start, m_end); }
    QColor color() const { return m_color; }

signals:
    void landed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setProgress(qreal t);

    QPointF m_start;
    QPointF m_end;
    QColor m_color;
    qreal m_t = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace app
