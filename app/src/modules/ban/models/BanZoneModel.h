#pragma once
// One `ban_zones` row: an area of the floor.
#include <velico/Json.h>

#include <QString>
#include <QtGlobal>
#include <optional>

namespace app::ban {

// The theme's navy, the colour of a zone without a readable one.
inline constexpr qint64 kDefaultZoneColor = 0xFF1C2151;

// "#RRGGBB" (any "#" removed, "FF" put in front) as an ARGB number; blank or unreadable text gives the navy.
qint64 _hexToInt(const std::optional<QString> &text);
// "#" and the low 24 bits as six upper-case hexadecimal digits (the alpha byte is dropped).
QString _intToHex(qint64 value);

struct BanZoneModel {
    QString id;
    QString storeId;
    QString name;
    qint64 colorValue = kDefaultZoneColor; // `color_value` when set, else `color` read by _hexToInt
    int iconCode = 0xE318;
    int sortOrder = 0;
    bool isActive = true;

    static BanZoneModel fromMap(const Json &row);
    // {id, store_id, name, color (six digits), icon_code, sort_order, is_active}; never `color_value`.
    Json toMap() const;
};

} // namespace app::ban
