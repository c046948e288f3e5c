/*
 * Converts a floor zone between its row and the model, mainly its colour, which is a number in
 * memory and "#RRGGBB" text when written. Both directions go through the two hex helpers, and
 * anything unreadable ends as the default colour instead of an error.
 */
#include "modules/ban/models/BanZoneModel.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"

namespace app::ban {

qint64 _hexToInt(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return kDefaultZoneColor;
    QString digits = *text;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    // "#1C2151" becomes "FF1C2151" and parses to 0xFF1C2151, fully opaque. Text with a non-hex
    // character, or too long for 64 bits, clears ok.
    const qint64 value = (QStringLiteral("FF") + digits).toLongLong(&ok, 16);
    return ok ? value : kDefaultZoneColor;
}

QString _intToHex(qint64 value) {
    // The mask comes before the padding so that six digits always result: 0xFF00000A gives "a",
    // then "00000a", then "#00000A".
    return QLatin1Char('#') + QString::number(value & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

BanZoneModel BanZoneModel::fromMap(const Json &row) {
    const RowReader r(row, "ban_zones");
    BanZoneModel z;
    z.id = r.requiredText("id");
    z.storeId = r.text("store_id", QString());
    z.name = r.text("name", QString());
    const auto colorValue = row.find("color_value");
    // The numeric column wins over the text one because it can carry its own alpha byte.
    if (colorValue != row.end() && !colorValue->is_null())
        z.colorValue = static_cast<qint64>(r.number("color_value"));
    else
        z.colorValue = _hexToInt(r.optionalText("color"));
    z.iconCode = r.wholeNumber("icon_code", z.iconCode);
    z.sortOrder = r.wholeNumber("sort_order", z.sortOrder);
    z.isActive = r.boolean("is_active", z.isActive);
    return z;
}

Json BanZoneModel::toMap() const {
    Json row = Json::object();
    row["id"] = rows::text(id);
    row["store_id"] = rows::text(storeId);
    row["name"] = rows::text(name);
    // Alpha is lost here: 0x801C2151 is written as "#1C2151", which _hexToInt reads back as
    // 0xFF1C2151.
    row["color"] = rows::text(_intToHex(colorValue));
    row["icon_code"] = iconCode;
    row["sort_order"] = sortOrder;
    row["is_active"] = isActive;
    return row;
}

} // namespace app::ban
