/*
 * Reads store roles and indexes them by id, so that templates can find their role's name. The
 * colour stays as text until colorValue is called, so a bad colour does not reject the row.
 */
#include "modules/ops/models/OpsRoleModel.h"

#include "core/models/RowReader.h"
#include "core/models/StoreRole.h"

namespace app::ops {

OpsRoleModel OpsRoleModel::fromMap(const Json &row) {
    const RowReader r(row, "store_roles");
    OpsRoleModel role;
    role.id = r.requiredText("id");
    role.name = r.requiredText("name");
    role.color = r.optionalText("color");
    r.expectText("icon");
    return role;
}

QColor OpsRoleModel::colorValue() const { return colorFromHex(color.value_or(QString())); }

QHash<QString, OpsRoleModel> rolesById(const QList<OpsRoleModel> &roles) {
    QHash<QString, OpsRoleModel> out;
    for (const OpsRoleModel &role : roles) out.insert(role.id, role);
    return out;
}

} // namespace app::ops
