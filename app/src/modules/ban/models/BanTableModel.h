#pragma once
// One `ban_dining_tables` row: a table of the floor (the counter's takeaway table included).
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::ban {

struct BanTableModel {
    QString id;
    QString zoneId;
    QString storeId;
    QString name;     // `name`, else `label`
    int capacity = 4; // `capacity`, else `seats`
    int sortOrder = 0;
    bool isActive = true;
    std::optional<double> posX;
    std::optional<double> posY;

    static BanTableModel fromMap(const Json &row);
    // The row upsertTable writes: {id, zone_id, store_id, name, capacity, sort_order, is_active, pos_x, pos_y},
    // a missing position as 100; never `label` or `seats`.
    Json toMap() const;
};

} // namespace app::ban
