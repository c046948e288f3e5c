/*
 * Animates a tile by drawing a snapshot of it instead of the tile itself. Three independent tweens
 * write scale, opacity and shift, each asking for a repaint, and the paint event combines them.
 * When all three are at rest it lifts the opacity effect that hid the real tile.
 */
#include "modules/dashboard/widgets/TileMotion.h"

#include "platform/ui/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace app::dashboard {

using platform::ui::anim::tween;

TileMotion::TileMotion(QWidget *tile, Kind kind, QWidget *parent) : QWidget(parent), m_tile(tile) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile);
    const bool enter = kind == Kind::Enter;
    // The tile shows again once the picture has settled (paintEvent).
    setTileShown(false);
    const QEasingCurve scaleCurve = enter ? QEasingCurve::OutElastic : QEasingCurve::InBack;
    tween(this, enter ? 0.6 : 1.0, enter ? 1.0 : 0.6, enter ? 500 : 550, scaleCurve, [this](qreal v) {
        m_scale = v;
        update();
    });
    tween(this, enter ? 0.0 : 1.0, enter ? 1.0 : 0.0, enter ? 250 : 450, QEasingCurve::OutQuad, [this](qreal v) {
        m_opacity = v;
        update();
    });
    tween(this, enter ? 0.2 : 0.0, enter ? 0.0 : 0.2, enter ? 380 : 550, QEasingCurve::OutCubic, [this](qreal v) {
        m_shift = v;
        update();
    });
}

// Hides by opacity, not hide(), so the tile keeps its place and geometry in the layout. Removing
// the effect also deletes it.
void TileMotion::setTileShown(bool shown) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_tile->graphicsEffect());
    if (shown) {
        if (effect) m_tile->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_tile);
        m_tile->setGraphicsEffect(effect);
    }
    effect->setOpacity(0);
}

void TileMotion::paintEvent(QPaintEvent *) {
    const bool settled = m_scale == 1 && m_shift == 0 && m_opacity == 1;
    if (settled) {
        setTileShown(true);
        return;
    }
    if (m_opacity <= 0) return;
    if (m_picture.isNull() || m_picture.deviceIndependentSize().toSize() != m_tile->size()) {
        // An enabled effect at opacity 0 would make the snapshot blank, so it is off during the
        // grab.
        auto *effect = m_tile->graphicsEffect();
        if (effect) effect->setEnabled(false);
        m_picture = m_tile->grab();
        if (effect) effect->setEnabled(true);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(m_opacity);
    const QPointF centre = QRectF(rect()).center();
    // Scales about the centre. The shift is applied outside the scaling and keeps its full length:
    // 0.2 of a 120 px height is 24 px down.
    p.translate(centre.x(), centre.y() + m_shift * height());
    p.scale(m_scale, m_scale);
    p.translate(-centre);
    p.drawPixmap(m_tile->geometry().topLeft(), m_picture);
}

} // namespace app::dashboard

#include "moc_TileMotion.cpp"
