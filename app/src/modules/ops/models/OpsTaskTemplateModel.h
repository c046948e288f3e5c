#pragma once
// One row of `ops_task_templates`: a checklist task of a store. Immutable; read fresh on every delivery.
//
//   OpsTaskTemplateModel t = OpsTaskTemplateModel::fromMap(row, rolesById(roles));
//
// Reading rules: an empty `store_role_id` or `shift_config_id` is none (any role / any shift);
// `assigned_staff_ids` that is missing or not an array is an empty list (only its text entries count);
// `active_days` that is not an array is none, an empty array stays empty (both mean every day);
// missing `priority` is "normal", `sort_order` 0, `requires_photo` false. `roleName` is the name of the
// template's role among the given roles, none when the role is not there.
#include "modules/ops/models/OpsRoleModel.h"

#include <velico/Json.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::ops {

struct OpsTaskTemplateModel {
    QString id;
    QString storeId;
    std::optional<QString> storeRoleId;
    std::optional<QString> roleName;
    QString title;
    std::optional<QString> description;
    std::optional<QString> targetTime;  // "09:00", "Cuối ca" or any text
    int sortOrder = 0;
    std::optional<QString> shiftConfigId;
    QStringList assignedStaffIds;
    QString priority = QStringLiteral("normal");  // critical, high, normal, low
    std::optional<QList<int>> activeDays;         // 1 (Monday) … 7 (Sunday); none or empty: every day
    bool requiresPhoto = false;

    bool operator==(const OpsTaskTemplateModel &) const = default;

    // Throws RowFormatError when `id`, `store_id` or `title` is not text, or a kept column has the wrong kind.
    static OpsTaskTemplateModel fromMap(const Json &row, const QHash<QString, OpsRoleModel> &roles);
};

// The order of the templates list: by role name code unit by code unit (no role name counts as "zzz", so a
// name starting with "Đ" comes after the templates without a role), then by sort order; stable otherwise.
void sortTemplates(QList<OpsTaskTemplateModel> &templates);

} // namespace app::ops
