#pragma once
// Box shadows as values, and how a widget gets one.
#include <QColor>
#include <QList>
#include <QPointF>

class QGraphicsDropShadowEffect;
class QWidget;

namespace app {

struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;
    bool operator==(const BoxShadow &) const = default;
};

namespace ShadowStyle {

// A drop-shadow effect drawing `shadow` (a widget shows one effect; spread is not drawn).
QGraphicsDropShadowEffect *makeEffect(const BoxShadow &shadow);

// Gives the widget the first shadow of the list (none: removes its effect).
void apply(QWidget *widget, const QList<BoxShadow> &shadows);

// The shadow of a raised component (elevation in logical pixels, as FABs and dialogs have).
BoxShadow elevation(int level);
void applyElevation(QWidget *widget, int level);

} // namespace ShadowStyle
} // namespace app
