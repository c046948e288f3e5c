/*
 * Groups, counts and colours templates for configuration, and holds the state of one template
 * being edited in OpsTemplateDraft. A draft starts in forNew or forEdit, changes through its
 * fields and toggles, and becomes a template in build. While editing it keeps the original beside
 * the changed values, so that role and shift fall back to it until another choice is made.
 */
#include "modules/ops/rules/OpsConfigRules.h"

#include "core/theme/AppColors.h"
#include "core/utils/NameText.h"
#include "modules/ops/models/OpsText.h"

#include <QSet>
#include <algorithm>

namespace app::ops {

QList<OpsTemplateGroup> groupByRole(const QList<OpsTaskTemplateModel> &templates, const QString &fallback) {
    QList<OpsTemplateGroup> groups;
    const auto roleOf = [&fallback](const OpsTaskTemplateModel &t) { return t.roleName.value_or(fallback); };
    for (const NamedGroup<OpsTaskTemplateModel> &group : groupByName(templates, roleOf))
        groups.append(OpsTemplateGroup{group.name, group.items});
    // Compares character codes rather than following the Vietnamese alphabet, so a name starting
    // with "Đ" comes after one starting with "Z".
    std::sort(groups.begin(), groups.end(), [](const OpsTemplateGroup &a, const OpsTemplateGroup &b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return groups;
}

int distinctRoleNames(const QList<OpsTaskTemplateModel> &templates) {
    QSet<QString> names;
    bool withoutName = false;
    for (const OpsTaskTemplateModel &t : templates) {
        if (t.roleName)
            names.insert(nameKey(*t.roleName));
        else
            withoutName = true;
    }
    // All templates without a role name add one together: two for "Bếp" and three unnamed give 2.
    return int(names.size()) + (withoutName ? 1 : 0);
}

int assignedCount(const QList<OpsTaskTemplateModel> &templates) {
    return int(std::count_if(templates.begin(), templates.end(),
                             [](const OpsTaskTemplateModel &t) { return !t.assignedStaffIds.isEmpty(); }));
}

QColor listGroupColor(const QString &groupName, const QList<OpsRoleModel> &roles) {
    for (const OpsRoleModel &role : roles)
        if (sameName(role.name, groupName)) return role.colorValue();
    return AppColors::color(AppColors::ops::normal);
}

// Matches by role id, where listGroupColor matches by name. A template without a role and one
// whose role is no longer in the list get different colours.
QColor permissionGroupColor(const OpsTaskTemplateModel &first, const QList<OpsRoleModel> &roles) {
    if (!first.storeRoleId) return AppColors::color(AppColors::ops::low);
    for (const OpsRoleModel &role : roles)
        if (role.id == *first.storeRoleId) return role.colorValue();
    return AppColors::color(AppColors::ops::normal);
}

QColor priorityColor(const QString &priority) {
    if (priority == QLatin1String("critical")) return AppColors::color(AppColors::ops::critical);
    if (priority == QLatin1String("high")) return AppColors::color(AppColors::ops::high);
    if (priority == QLatin1String("low")) return AppColors::color(AppColors::ops::low);
    return AppColors::color(AppColors::ops::normal);
}

OpsTemplateDraft OpsTemplateDraft::forNew(QString id) {
    OpsTemplateDraft d;
    d.id = std::move(id);
    return d;
}

OpsTemplateDraft OpsTemplateDraft::forEdit(const OpsTaskTemplateModel &t) {
    OpsTemplateDraft d;
    d.id = t.id;
    d.original = t;
    d.title = t.title;
    d.description = t.description.value_or(QString());
    d.targetTime = t.targetTime.value_or(QString());
    d.requiresPhoto = t.requiresPhoto;
    d.priority = t.priority;
    d.activeDays = t.activeDays.value_or(QList<int>{});
    d.assigned = t.assignedStaffIds;
    return d;
}

// Days keep the order in which they were picked, and build doesn't sort them: toggling 1 twice on
// [1, 3] gives [3, 1].
void OpsTemplateDraft::toggleDay(int day) {
    if (activeDays.contains(day))
        activeDays.removeAll(day);
    else
        activeDays.append(day);
}

void OpsTemplateDraft::toggleStaff(const QString &userId) {
    if (assigned.contains(userId))
        assigned.removeAll(userId);
    else
        assigned.append(userId);
}

std::optional<QString> OpsTemplateDraft::shownRoleId() const {
    // The choice has two levels: unset means untouched, so the original's role stands; set but
    // holding nothing means the role was cleared. shiftId works the same way.
    if (role) return *role ? std::optional<QString>((*role)->id) : std::nullopt;
    return original ? original->storeRoleId : std::nullopt;
}

std::optional<QString> OpsTemplateDraft::shownShiftId() const {
    if (shiftId) return *shiftId;
    return original ? original->shiftConfigId : std::nullopt;
}

// Answers none when the title has no text. The template is filled from scratch, not copied from
// the original, so a field added to the model must be carried over here or an edit resets it to
// its default.
std::optional<OpsTaskTemplateModel> OpsTemplateDraft::build() const {
    const std::optional<QString> name = trimmedOrNone(title);
    if (!name) return std::nullopt;
    OpsTaskTemplateModel t;
    t.id = id;
    t.storeId = original ? original->storeId : QString();
    if (role) {
        t.storeRoleId = *role ? std::optional<QString>((*role)->id) : std::nullopt;
        t.roleName = *role ? std::optional<QString>((*role)->name) : std::nullopt;
    } else if (original) {
        t.storeRoleId = original->storeRoleId;
        t.roleName = original->roleName;
    }
    t.title = *name;
    t.description = trimmedOrNone(description);
    t.targetTime = trimmedOrNone(targetTime);
    t.sortOrder = original ? original->sortOrder : 0;
    t.shiftConfigId = shiftId ? *shiftId : (original ? original->shiftConfigId : std::nullopt);
    t.assignedStaffIds = assigned;
    t.priority = priority;
    // Left unset when no day is chosen; appliesTo reads unset and empty alike, as no limit on
    // weekdays.
    if (!activeDays.isEmpty()) t.activeDays = activeDays;
    t.requiresPhoto = requiresPhoto;
    return t;
}

} // namespace app::ops
