/*
 * Selects a pack's tasks by role name and turns them into template rows ready to insert. Nothing
 * is written here: seedTarqByRole supplies the store, roles, time and id source, and sends the
 * rows.
 */
#include "modules/ops/presets/OpsPresetPacks.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/NameText.h"

#include <QHash>

namespace app::ops {

QList<OpsPresetTask> presetTasksFor(const QString &roleName) {
    // Only the wanted name goes through nameKey; the preset names are just lower-cased, so they
    // have to be stored in nameKey's form already or they will not match.
    const QString wanted = nameKey(roleName).toLower();
    QList<OpsPresetTask> out;
    for (const OpsPresetTask &task : opsPresetTasks())
        if (task.roleName.toLower() == wanted) out << task;
    return out;
}

QList<Json> presetTemplateRows(const QString &roleName, const QList<OpsRoleModel> &roles, const QString &storeId,
                               const QString &createdAt, const std::function<QString()> &newId) {
    QHash<QString, QString> roleIds; // composed, lower-cased name → id; a later equal name replaces an earlier one
    for (const OpsRoleModel &role : roles) roleIds.insert(nameKey(role.name).toLower(), role.id);

    QList<Json> rowsOut;
    // Numbering restarts with each call, so a pack of 8 tasks gets 0 to 7 whatever templates the
    // store already has.
    int order = 0;
    for (const OpsPresetTask &task : presetTasksFor(roleName)) {
        // A store without a role of this name still gets the tasks, with a null role, which reads
        // back as a task for any role.
        const auto role = roleIds.constFind(task.roleName.toLower());
        rowsOut << Json{{"id", rows::text(newId())},
                        {"store_id", rows::text(storeId)},
                        {"store_role_id", role == roleIds.constEnd() ? Json(nullptr) : rows::text(*role)},
                        {"title", rows::text(task.title)},
                        {"description", rows::text(task.description)},
                        {"target_time", rows::textOrNull(task.targetTime)},
                        {"sort_order", order++},
                        {"is_active", true},
                        {"created_at", rows::text(createdAt)}};
    }
    return rowsOut;
}

} // namespace app::ops
