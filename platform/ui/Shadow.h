#pragma once
// Soft shadows painted under a shape (the kind a widget's drop-shadow effect cannot give: a spread, and shapes
// that rotate or scale with their painter). The blurred picture is kept for shapes painted again the same way.
//
//   paintShadow(p, tileShape, {color, 0.42}, QPointF(0, 7), 18, -4);   // 42 %, 7 px down, blur 18, spread −4
#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace platform::ui {

// `blurRadius` as design tools give it (a Gaussian of sigma 0.57735 × radius + 0.5); `spread` grows (or, when
// negative, shrinks) the shape on every side before it is blurred.
void paintShadow(QPainter &painter, const QPainterPath &shape, const QColor &color, QPointF offset, qreal blurRadius,
                 qreal spread);

} // namespace platform::ui
