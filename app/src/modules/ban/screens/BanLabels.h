#pragma once
// Small painting helpers the table-service screens share.
#include "modules/ban/models/BanZoneModel.h"
#include "shared/widgets/ElidedLabel.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace app::ban {

// A stored ARGB colour value.
inline QColor argb(qint64 value) { return QColor::fromRgba(QRgb(quint32(value))); }

inline QColor zoneColor(const BanZoneModel &zone) { return argb(zone.colorValue); }

// Gives a label a transparent background and the given size, weight and CSS colour.
template <typename Label>
Label *styledText(Label *l, int px, int weight, const QString &color) {
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(color));
    return l;
}

// A transparent label of the given size, weight and CSS colour.
inline QLabel *text(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    return styledText(new QLabel(t, parent), px, weight, color);
}

// The same, one line that ends with "…" where it does not fit; the whole text is its tool tip.
inline ElidedLabel *elidedText(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    auto *l = styledText(new ElidedLabel(t, parent), px, weight, color);
    l->setToolTip(t);
    return l;
}

} // namespace app::ban
