/*
 * Reads template rows and puts them in list order. Text, number and boolean columns go through
 * RowReader, which throws on a wrong kind, while the two array columns are read straight from the
 * JSON and skip what they can't use. The role name is not a column of the row: it is looked up in
 * the roles given, and sortTemplates later orders by it.
 */
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include "core/models/RowReader.h"

#include <algorithm>
#include <cmath>

namespace app::ops {

namespace {

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

// An unusable entry is dropped without failing the row: ["a", 3, "b"] gives "a" and "b".
QStringList textEntries(const Json &row, const char *column) {
    QStringList out;
    const auto it = row.find(column);
    if (it == row.end() || !it->is_array()) return out;
    for (const Json &v : *it)
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

std::optional<QList<int>> weekdays(const Json &row, const char *column) {
    const auto it = row.find(column);
    if (it == row.end() || !it->is_array()) return std::nullopt;
    QList<int> out;
    for (const Json &v : *it) {
        if (!v.is_number()) continue;
        const double d = v.get<double>();
        // Infinity equals its own truncation, so it needs the separate finite check. For example,
        // [1, 2.5, "3", 7.0] gives 1 and 7; the range 1 to 7 is not checked here.
        if (std::isfinite(d) && std::trunc(d) == d) out << int(d);
    }
    return out;
}

} // namespace

OpsTaskTemplateModel OpsTaskTemplateModel::fromMap(const Json &row, const QHash<QString, OpsRoleModel> &roles) {
    const RowReader r(row, "ops_task_templates");
    OpsTaskTemplateModel t;
    t.id = r.requiredText("id");
    t.storeId = r.requiredText("store_id");
    t.storeRoleId = nonEmpty(r.optionalText("store_role_id"));
    if (t.storeRoleId) {
        const auto role = roles.constFind(*t.storeRoleId);
        // For an unknown role the id is kept and only the name stays none, so the template sorts
        // with those that have no role.
        if (role != roles.constEnd()) t.roleName = role->name;
    }
    t.title = r.requiredText("title");
    t.description = r.optionalText("description");
    t.targetTime = nonEmpty(r.optionalText("target_time"));
    t.sortOrder = r.wholeNumber("sort_order", 0);
    t.shiftConfigId = nonEmpty(r.optionalText("shift_config_id"));
    t.assignedStaffIds = textEntries(row, "assigned_staff_ids");
    t.priority = r.text("priority", QStringLiteral("normal"));
    t.activeDays = weekdays(row, "active_days");
    t.requiresPhoto = r.boolean("requires_photo", false);
    r.expectBoolean("is_active");
    return t;
}

void sortTemplates(QList<OpsTaskTemplateModel> &templates) {
    static const QString noRole = QStringLiteral("zzz");
    // The comparison is case-sensitive, so "Bar" comes before "bar". Sort order only decides
    // between equal role names: ("Bar", 5) still precedes ("Bếp", 0).
    std::stable_sort(templates.begin(), templates.end(), [](const auto &a, const auto &b) {
        const int byRole = QString::compare(a.roleName.value_or(noRole), b.roleName.value_or(noRole), Qt::CaseSensitive);
        if (byRole != 0) return byRole < 0;
        return a.sortOrder < b.sortOrder;
    });
}

} // namespace app::ops
