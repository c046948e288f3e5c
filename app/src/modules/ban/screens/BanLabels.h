#pragma once
// Small painting helpers the table-service screens share.
#include "modules/ban/models/BanZoneModel.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace app::ban {

// A stored ARGB colour value.
inline QColor argb(qint64 value) { return QColor::fromRgba(QRgb(quint32(value))); }

inline QColor zoneColor(const BanZoneModel &zone) { return argb(zone.colorValue); }

// A transparent label of the given size, weight and CSS colour.
inline QLabel *text(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(color));
    return l;
}

} // namespace app::ban
