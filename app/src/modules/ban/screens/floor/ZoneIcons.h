#pragma once
// Zone icons: each stored code point (the ten of the zone form, "Tất cả" and "Thêm khu") draws one fixed line
// icon everywhere; an unknown code draws the table.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace app::ban {

inline constexpr int kAllZonesIcon = 0xE1B1;
inline constexpr int kAddZoneIcon = 0xE145;

// The AppIcons name a zone icon code is drawn with.
QString zoneIconName(int code);
QPixmap zoneIconPixmap(int code, const QColor &color, int size);

} // namespace app::ban
