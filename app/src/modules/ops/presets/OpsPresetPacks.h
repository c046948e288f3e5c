#pragma once
// The built-in role task packs: 19 packs (presets tab cards) and their 88 tasks, constant data.
//
//   for (const OpsPresetPack &p : opsPresetPacks()) card(p.name, p.subtitle, p.icon, p.accent);
//   QList<Json> rows = presetTemplateRows("Bếp", roles, storeId, createdAt, [] { return rows::newId(); });
#include "modules/ops/models/OpsRoleModel.h"

#include <velico/Json.h>

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>
#include <optional>

namespace app::ops {

struct OpsPresetPack {
    QString name;      // also the role name its tasks are tied to
    QString subtitle;  // "8 việc • …"
    QString icon;      // an emoji, drawn with AppEmoji
    QRgb accent;       // an AppColors token
};

struct OpsPresetTask {
    QString roleName;  // one pack's name
    QString title;
    QString description;
    std::optional<QString> targetTime;  // "HH:mm", "Cuối ca", or none (done continuously / as needed)
};

const QList<OpsPresetPack> &opsPresetPacks();
const QList<OpsPresetTask> &opsPresetTasks();

// The tasks of the pack whose name, lower-cased, equals `roleName` lower-cased (full Unicode lower-casing, no
// trimming), in list order.
QList<OpsPresetTask> presetTasksFor(const QString &roleName);

// The template rows a pack load inserts: id (from `newId`), store_id, store_role_id (the id of the store role
// whose lower-cased name equals the task's lower-cased role name — a later role of the same name wins — or
// null), title, description, target_time (null without a time), sort_order from 0, is_active true and the one
// created_at. shift_config_id, assigned_staff_ids, priority, active_days and requires_photo are not sent.
QList<Json> presetTemplateRows(const QString &roleName, const QList<OpsRoleModel> &roles, const QString &storeId,
                               const QString &createdAt, const std::function<QString()> &newId);

} // namespace app::ops
