/*
 * Converts a table between its database row and the model. Reading accepts two generations of
 * column names and keeps an unset position apart from a real one; writing uses one set of names
 * and fills the position in. A row that is read and written back can therefore come out different.
 */
#include "modules/ban/models/BanTableModel.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"

namespace app::ban {

namespace {
std::optional<double> optionalNumber(const RowReader &r, const Json &row, const char *column) {
    // A missing or null column must stay "no value": a numeric default would be indistinguishable
    // from a table really placed at that coordinate.
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return r.number(column);
}
} // namespace

BanTableModel BanTableModel::fromMap(const Json &row) {
    const RowReader r(row, "ban_dining_tables");
    BanTableModel t;
    t.id = r.requiredText("id");
    t.zoneId = r.text("zone_id", QString());
    t.storeId = r.text("store_id", QString());
    t.name = r.optionalText("name").value_or(r.text("label", QString()));
    // The fallbacks nest: `capacity` first, then `seats`, then the member's default of 4.
    t.capacity = r.wholeNumber("capacity", r.wholeNumber("seats", t.capacity));
    t.sortOrder = r.wholeNumber("sort_order", t.sortOrder);
    t.isActive = r.boolean("is_active", t.isActive);
    t.posX = optionalNumber(r, row, "pos_x");
    t.posY = optionalNumber(r, row, "pos_y");
    return t;
}

Json BanTableModel::toMap() const {
    Json row = Json::object();
    row["id"] = rows::text(id);
    // fromMap reads a missing zone as an empty string, so the empty string goes back as null
    // rather than as an id.
    row["zone_id"] = zoneId.isEmpty() ? Json(nullptr) : rows::text(zoneId);
    row["store_id"] = rows::text(storeId);
    row["name"] = rows::text(name);
    row["capacity"] = capacity;
    row["sort_order"] = sortOrder;
    row["is_active"] = isActive;
    row["pos_x"] = rows::number(posX.value_or(100));
    row["pos_y"] = rows::number(posY.value_or(100));
    return row;
}

} // namespace app::ban
