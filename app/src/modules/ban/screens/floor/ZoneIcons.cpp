/*
 * Maps a zone's icon code to an AppIcons name through one fixed table, then has AppIcons paint
 * that name in the asked colour and size.
 */
#include "modules/ban/screens/floor/ZoneIcons.h"

#include "core/theme/AppIcons.h"

#include <QHash>

namespace app::ban {

QString zoneIconName(int code) {
    // Built on the first call and only read after that; 0xE318 and a code that is not a key both
    // end as "table".
    static const QHash<int, QString> names = {
        {0xE318, QStringLiteral("table")},      {0xE1A7, QStringLiteral("local_cafe")},
        {0xE7F4, QStringLiteral("home")},       {0xE838, QStringLiteral("star")},
        {0xE56C, QStringLiteral("restaurant")}, {0xE555, QStringLiteral("storefront")},
        {0xE51C, QStringLiteral("cake")},       {0xE0DA, QStringLiteral("people")},
        {0xE01A, QStringLiteral("fastfood")},   {0xE206, QStringLiteral("heart")},
        {kAllZonesIcon, QStringLiteral("list")}, {kAddZoneIcon, QStringLiteral("add")}};
    return names.value(code, QStringLiteral("table"));
}

QPixmap zoneIconPixmap(int code, const QColor &color, int size) {
    return AppIcons::pixmap(zoneIconName(code), color, size);
}

} // namespace app::ban
