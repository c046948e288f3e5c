#pragma once
// A wrapping label of the checkout at a pixel size, CSS weight and colour, with an optional object name.
#include "core/theme/AppColors.h"

#include <QLabel>

namespace app::ban {

inline QLabel *checkoutLabel(const QString &text, int px, int weight, const QColor &color, QWidget *parent,
                             const QString &name = {}) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(AppColors::css(color)));
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

} // namespace app::ban
