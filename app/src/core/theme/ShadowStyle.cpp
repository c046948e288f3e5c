/*
 * Turns shadow values into Qt graphics effects; applyElevation goes through elevation and apply to
 * makeEffect.
 */
#include "core/theme/ShadowStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace app::ShadowStyle {

QGraphicsDropShadowEffect *makeEffect(const BoxShadow &shadow) {
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setColor(shadow.color);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.blurRadius);
    return effect;
}

void apply(QWidget *widget, const QList<BoxShadow> &shadows) {
    if (!widget) return;
    // The widget owns its effect, and setting another deletes the previous one.
    widget->setGraphicsEffect(shadows.isEmpty() ? nullptr : makeEffect(shadows.first()));
}

BoxShadow elevation(int level) {
    // Level 6 gives offset 3 and blur 15.
    return BoxShadow{QColor(0, 0, 0, 64), QPointF(0, level / 2.0), level * 2.5, 0};
}

void applyElevation(QWidget *widget, int level) { apply(widget, {elevation(level)}); }

} // namespace app::ShadowStyle
