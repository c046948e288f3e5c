/*
 * Fills the widget at each paint with a gradient scaled to its present size, from a fixed navy to
 * the colour given at construction.
 */
#include "shared/widgets/GradientBackdrop.h"

#include <QLinearGradient>
#include <QPainter>

namespace app {

GradientBackdrop::GradientBackdrop(QWidget *parent, QRgb bottom, qreal slant)
    : QWidget(parent), m_bottom(bottom), m_slant(slant) {
    // The theme's scroll bars for dark screens (AppTheme).
    setProperty("themeSurface", QStringLiteral("dark"));
}

void GradientBackdrop::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // With a slant of 0.5, a 400 × 800 widget ends its gradient at (200, 800).
    QLinearGradient g(0, 0, width() * m_slant, height());
    g.setColorAt(0, AppColors::color(AppColors::navy));
    g.setColorAt(1, AppColors::color(m_bottom));
    p.fillRect(rect(), g);
}

} // namespace app
