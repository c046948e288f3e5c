/*
 * Paints the track over the whole width, then the fill on top from the left, both with a corner
 * radius of half the height; the share is clamped on construction, so the fill never passes the
 * track's end.
 */
#include "shared/widgets/ShareBar.h"

#include <QPainter>
#include <algorithm>

namespace app {

ShareBar::ShareBar(double share, QColor fill, QColor track, int height, QWidget *parent)
    : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)), m_fill(fill), m_track(track) {
    setFixedHeight(height);
}

ShareBar::ShareBar(double share, QRgb fill, QRgb track, int height, QWidget *parent)
    : ShareBar(share, QColor::fromRgba(fill), QColor::fromRgba(track), height, parent) {}

void ShareBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = height() / 2.0;
    p.setBrush(m_track);
    p.drawRoundedRect(rect(), r, r);
    // A share of 0.25 in a bar 200 wide fills 50.
    const qreal w = width() * m_share;
    if (w <= 0) return;
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(0, 0, w, height()), r, r);
}

} // namespace app

#include "moc_ShareBar.cpp"
