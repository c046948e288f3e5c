#pragma once
// Legibility of colours chosen by people (a role's colour) on the theme's surfaces: the contrast ratio of two
// colours (1 to 21, relative luminance as for screen text), a variant of a colour that reads on a background, and
// the text colour for a face filled with a colour.
//
//   name->setStyleSheet(QStringLiteral("color: %1;").arg(readableOn(roleColor, Qt::white).name()));
#include <QColor>

namespace app {

inline constexpr double kTextContrast = 4.5; // body text
inline constexpr double kIconContrast = 3.0; // icons and large text

double contrastRatio(const QColor &a, const QColor &b);

// `color` when it reaches `minRatio` on `background`, else the same hue made darker (or lighter on a dark
// background) until it does.
QColor readableOn(const QColor &color, const QColor &background, double minRatio = kTextContrast);

// White on a face of `fill` when it reads there as body text, else white or the theme's ink, whichever reads better.
QColor textOn(const QColor &fill);

} // namespace app
