#pragma once
// The rules of the template configuration screen and its form, free of widgets.
//
//   for (const OpsTemplateGroup &g : groupByRole(templates, "Tất cả")) …   // names code unit by code unit
//   OpsTemplateDraft d = OpsTemplateDraft::forNew(rows::newId());            // the id stays across retries
//   d.toggleDay(3); d.title = "Lau bàn"; std::optional<OpsTaskTemplateModel> t = d.build();
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::ops {

struct OpsTemplateGroup {
    QString name;                          // the templates' role name, or the fallback
    QList<OpsTaskTemplateModel> templates; // in the given order
};
// The templates grouped by role name (none: `fallback`), the names in code-unit order ("Bar / Pha chế" before
// "Bếp", names starting with "Đ" after the Latin capitals).
QList<OpsTemplateGroup> groupByRole(const QList<OpsTaskTemplateModel> &templates, const QString &fallback);

// The number of different role names among the templates, the templates without one counting as one name.
int distinctRoleNames(const QList<OpsTaskTemplateModel> &templates);
// The number of templates with at least one assigned member.
int assignedCount(const QList<OpsTaskTemplateModel> &templates);

// The list tab's group dot: the colour of the first role named exactly like the group; navy otherwise.
QColor listGroupColor(const QString &groupName, const QList<OpsRoleModel> &roles);
// The permission tab's group dot, from the group's first template: grey without a role id, else the colour of
// the role with that id, navy when it is gone.
QColor permissionGroupColor(const OpsTaskTemplateModel &first, const QList<OpsRoleModel> &roles);
// "critical" red, "high" orange, "low" grey, anything else navy.
QColor priorityColor(const QString &priority);

// The form's state, and the template it builds.
struct OpsTemplateDraft {
    QString id; // the edited template's, or one made when the form opened
    std::optional<OpsTaskTemplateModel> original;
    QString title;
    QString description;
    QString targetTime;
    bool requiresPhoto = false;
    QString priority = QStringLiteral("normal");
    QList<int> activeDays; // in the order the days were picked
    QStringList assigned;  // user ids, in the order they were picked
    // Untouched (none), or the picked role / shift (an inner none: "Tất cả vai trò" / "Tất cả ca").
    std::optional<std::optional<OpsRoleModel>> role;
    std::optional<std::optional<QString>> shiftId;

    static OpsTemplateDraft forNew(QString id);
    static OpsTemplateDraft forEdit(const OpsTaskTemplateModel &t);

    void toggleDay(int day);
    void toggleStaff(const QString &userId);
    // The role id and shift id the list shows as chosen (the stored ones while untouched).
    std::optional<QString> shownRoleId() const;
    std::optional<QString> shownShiftId() const;

    // The template to save; none when the title is blank.
    std::optional<OpsTaskTemplateModel> build() const;
};

} // namespace app::ops
