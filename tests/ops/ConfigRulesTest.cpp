// The configuration screen's grouping and dots, the form's draft (weekday order, untouched role and shift,
// blank texts, a new template's id), and the report's day buttons.
#include "OpsSamples.h"

#include "core/theme/AppColors.h"
#include "modules/ops/rules/OpsConfigRules.h"
#include "modules/ops/rules/OpsReportDays.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;
using opssamples::sampleTemplate;

namespace {

// Keeps the groups in the order given, so a comparison with the result checks the sorting too.
QStringList namesOf(const QList<OpsTemplateGroup> &groups) {
    QStringList out;
    for (const OpsTemplateGroup &g : groups) out << g.name;
    return out;
}

// The colour expected below when a role's own colour can't be found or read, and for an unknown
// priority.
const QColor kNavy("#1C2151");

} // namespace

TEST(OpsConfig, GroupsByRoleNameInCodeUnitOrder) {
    // "3" has no role at all, while "5" has a role id but no role name. Both end up in the group
    // that carries the label passed to groupByRole.
    const QList<OpsTaskTemplateModel> templates = {
        sampleTemplate("1", {}, "r-do", "Đồ uống"),
        sampleTemplate("2", {}, "r-bep", "Bếp"),
        sampleTemplate("3"),
        sampleTemplate("4", {}, "r-bar", "Bar / Pha chế"),
        sampleTemplate("5", {}, "r-gone"),
        sampleTemplate("6", {}, "r-bep", "Bếp"),
        sampleTemplate("7", {}, "r-bep2", "bếp"), // another role whose name differs only in case
    };
    // Names compare by code unit: B (U+0042), T (U+0054), b (U+0062), Đ (U+0110). So "bếp" comes
    // after "Tất cả", far from "Bếp", and the label for nameless templates is sorted among the
    // names instead of being pinned to one end. A locale-aware sort would break this order.
    EXPECT_EQ(namesOf(groupByRole(templates, "Tất cả")),
              QStringList({"Bar / Pha chế", "Bếp", "Tất cả", "bếp", "Đồ uống"}));
    const QList<OpsTemplateGroup> perm = groupByRole(templates, "Tất cả vai trò");
    EXPECT_EQ(perm[2].name, "Tất cả vai trò");
    EXPECT_EQ(perm[2].templates.size(), 2); // no role, and a role that is gone
    // Within a group the templates keep their input order, "2" before "6".
    EXPECT_EQ(perm[1].templates[0].id, "2");
    EXPECT_EQ(perm[1].templates[1].id, "6");
    EXPECT_EQ(distinctRoleNames(templates), 5); // Đồ uống, Bếp, Bar / Pha chế, bếp, and "no name" once
}

TEST(OpsConfig, GroupDots) {
    const QList<OpsRoleModel> roles = {{"r-bep", "Bếp", QStringLiteral("#DC2626")},
                                       {"r-bep2", "bếp", QStringLiteral("#00AA00")},
                                       {"r-odd", "Lạ", QStringLiteral("#ZZ")}};
    // This lookup goes by the exact name, case included: "Bếp" and "bếp" are two roles with two
    // colours.
    EXPECT_EQ(listGroupColor("Bếp", roles), QColor("#DC2626"));
    EXPECT_EQ(listGroupColor("bếp", roles), QColor("#00AA00"));
    EXPECT_EQ(listGroupColor("Lạ", roles), kNavy); // does not parse
    EXPECT_EQ(listGroupColor("Tất cả", roles), kNavy);
    // This lookup goes by the template's role id and separates two cases that share a label in the
    // list: no role gives grey, a role id missing from roles gives navy.
    EXPECT_EQ(permissionGroupColor(sampleTemplate("a"), roles), app::AppColors::color(app::AppColors::mutedGrey));
    EXPECT_EQ(permissionGroupColor(sampleTemplate("b", {}, "r-gone"), roles), kNavy);
    EXPECT_EQ(permissionGroupColor(sampleTemplate("c", {}, "r-bep"), roles), QColor("#DC2626"));
    EXPECT_EQ(priorityColor("critical"), QColor("#EF4444"));
    EXPECT_EQ(priorityColor("high"), QColor("#F97316"));
    EXPECT_EQ(priorityColor("low"), QColor("#9E9085"));
    EXPECT_EQ(priorityColor("urgent"), kNavy);
}

TEST(OpsForm, ANewTemplateKeepsItsIdAndWeekdaysInPickingOrder) {
    OpsTemplateDraft d = OpsTemplateDraft::forNew("id-1");
    d.title = "   ";
    EXPECT_EQ(d.build(), std::nullopt); // a blank title saves nothing
    d.title = "  Vệ sinh toilet  ";
    d.description = "   ";
    d.targetTime = " Cuối ca ";
    // Toggling works as add or remove: 3, then 1, then 3 again leaves {1}.
    d.toggleDay(3);
    d.toggleDay(1);
    d.toggleDay(3);
    d.toggleStaff("u-chi");
    // build() returns an optional, and reading it directly is valid here because the title is no
    // longer blank. Title and target time come out trimmed, while the blank description becomes
    // nullopt rather than an empty string.
    const OpsTaskTemplateModel t = *d.build();
    EXPECT_EQ(t.id, "id-1");
    EXPECT_EQ(t.title, "Vệ sinh toilet");
    EXPECT_EQ(t.description, std::nullopt);
    EXPECT_EQ(t.targetTime, "Cuối ca");
    EXPECT_EQ(t.activeDays, QList<int>({1}));
    EXPECT_EQ(t.assignedStaffIds, QStringList({"u-chi"}));
    EXPECT_EQ(t.sortOrder, 0);
    EXPECT_EQ(t.priority, "normal");
    EXPECT_EQ(t.storeRoleId, std::nullopt);
    EXPECT_EQ(d.build()->id, "id-1"); // built again (a retry): the same id

    OpsTemplateDraft e = OpsTemplateDraft::forNew("id-2");
    e.title = "x";
    e.toggleDay(7);
    e.toggleDay(1);
    // The days stay in the order they were picked, 7 before 1, and are not sorted.
    EXPECT_EQ(e.build()->activeDays, QList<int>({7, 1}));
    e.toggleDay(7);
    e.toggleDay(1);
    EXPECT_EQ(e.build()->activeDays, std::nullopt); // none picked: every day
}

// The draft keeps three states apart for role and shift: never assigned keeps the stored value,
// assigned an empty optional clears it, assigned a value replaces it. Merging the first two would
// wipe a deleted role's id as soon as somebody saved an unrelated edit.
TEST(OpsForm, AnUntouchedRoleOrShiftKeepsTheTemplatesOwn) {
    OpsTaskTemplateModel stored = sampleTemplate("t", "09:00", "r-deleted");
    stored.shiftConfigId = "s-am";
    stored.sortOrder = 4;
    stored.priority = "high";
    stored.activeDays = QList<int>{2, 5};
    OpsTemplateDraft d = OpsTemplateDraft::forEdit(stored);
    EXPECT_EQ(d.shownRoleId(), "r-deleted");
    OpsTaskTemplateModel same = *d.build();
    EXPECT_EQ(same.storeRoleId, "r-deleted");
    EXPECT_EQ(same.shiftConfigId, "s-am");
    EXPECT_EQ(same.sortOrder, 4);
    EXPECT_EQ(same.activeDays, QList<int>({2, 5}));

    d.role = std::optional<OpsRoleModel>(); // "Tất cả vai trò" picked
    d.shiftId = std::optional<QString>();   // "Tất cả ca" picked
    const OpsTaskTemplateModel cleared = *d.build();
    EXPECT_EQ(cleared.storeRoleId, std::nullopt);
    // The role name follows the role id, so clearing or replacing one does the same to the other.
    EXPECT_EQ(cleared.roleName, std::nullopt);
    EXPECT_EQ(cleared.shiftConfigId, std::nullopt);

    d.role = std::optional<OpsRoleModel>(OpsRoleModel{"r-bep", "Bếp", {}});
    EXPECT_EQ(d.build()->storeRoleId, "r-bep");
    EXPECT_EQ(d.build()->roleName, "Bếp");
}

TEST(OpsReportDays, StepOneCalendarDayAndForwardOnlyOncePastToday) {
    // The first of March is chosen so that stepping back crosses into February, which has 28 days
    // in 2025. Steps change the date and keep the time of day, 10:30.
    const QDateTime now(QDate(2025, 3, 1), QTime(10, 30));
    QDateTime selected = now;
    selected = nextReportDay(selected, now);
    EXPECT_EQ(selected, QDateTime(QDate(2025, 3, 2), QTime(10, 30)));
    EXPECT_EQ(nextReportDay(selected, now), selected); // no further
    selected = previousReportDay(previousReportDay(selected));
    EXPECT_EQ(selected, QDateTime(QDate(2025, 2, 28), QTime(10, 30))); // across the month end
    // The limit compares dates, not moments. From 23:59 the next day lies more than 24 hours after
    // now, 10:30, yet the step is allowed because the selected date is still today.
    EXPECT_EQ(nextReportDay(QDateTime(QDate(2025, 3, 1), QTime(23, 59)), now).date(), QDate(2025, 3, 2));
}
