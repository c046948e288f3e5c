// The manager's live dashboard derived from today's logs: summary figures, role groups keyed by role id, staff
// rows, time slots, and overdue names without grace.
#include "OpsSamples.h"

#include "core/theme/AppColors.h"
#include "modules/ops/rules/OpsDashboard.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;
using opssamples::sampleLog;
using opssamples::sampleTemplate;

namespace {

const QDateTime kMorning(QDate(2025, 3, 5), QTime(10, 0));

QStringList labelsOf(const OpsDashboardData &d) {
    QStringList out;
    for (const OpsRoleGroup &g : d.roleGroups) out << g.label;
    return out;
}

QStringList slotLabelsOf(const OpsDashboardData &d) {
    QStringList out;
    for (const OpsTimeSlot &s : d.timeSlots) out << s.label;
    return out;
}

} // namespace

TEST(OpsDashboard, SummaryFiguresAndHeroStates) {
    const auto t = sampleTemplate("t");
    struct Case {
        QStringList statuses;
        int percent;
        OpsDashboardData::Hero hero;
        int inProgress;
    } cases[] = {
        {{}, 0, OpsDashboardData::Hero::Behind, 0}, // a day without logs: 0 %, the amber bar
        {{"completed", "completed"}, 100, OpsDashboardData::Hero::AllDone, 0},
        {{"completed", "completed", "missed", "pending"}, 50, OpsDashboardData::Hero::Behind, 1},
        {{"completed", "completed", "completed", "pending", "pending"}, 60, OpsDashboardData::Hero::OnTrack, 2},
    };
    for (const Case &c : cases) {
        QList<OpsDailyLogModel> logs;
        for (const QString &s : c.statuses) logs << sampleLog("t", s, QStringLiteral("u1"), QStringLiteral("An"));
        const OpsDashboardData d = OpsDashboardData::derive(logs, {t}, {}, kMorning);
        EXPECT_EQ(qRound(d.ratio * 100), c.percent) << c.statuses.join(',').toStdString();
        EXPECT_EQ(d.heroState(), c.hero) << c.statuses.join(',').toStdString();
        EXPECT_EQ(d.inProgress(), c.inProgress);
        EXPECT_EQ(d.total, c.statuses.size());
    }
}

TEST(OpsDashboard, RoleGroupsAreKeyedByRoleIdAndSortedByLabel) {
    const QList<OpsRoleModel> roles = {{"r-bep", "Bếp", QStringLiteral("#DC2626")}, {"r-bar", "Bar / Pha chế", {}}};
    const QList<OpsTaskTemplateModel> templates = {
        sampleTemplate("bep", "08:00", "r-bep", "Bếp"), sampleTemplate("bar", "09:00", "r-bar", "Bar / Pha chế"),
        sampleTemplate("any", "Cuối ca"),
        sampleTemplate("gone-role", "7:30", "r-deleted"), // its role is gone: no role name
    };
    const QList<OpsDailyLogModel> logs = {
        sampleLog("bep", "completed", "u1", "An"),
        sampleLog("gone-role", "pending", "u1", "An"),
        sampleLog("any", "pending", "u2", "Bảo"),
        sampleLog("deactivated", "pending", std::nullopt, std::nullopt),
        sampleLog("bep", "pending", "u2", "Bảo"),
        sampleLog("bar", "completed", "u1", "An"),
        sampleLog("bep", "missed", std::nullopt, "Cúc"),
    };
    const OpsDashboardData d = OpsDashboardData::derive(logs, templates, roles, kMorning);
    // Two "Tất cả vai trò" groups side by side: no role (grey) and a role that is gone (navy).
    EXPECT_EQ(labelsOf(d), QStringList({"Bar / Pha chế", "Bếp", "Tất cả vai trò", "Tất cả vai trò"}));
    EXPECT_EQ(d.roleGroups[0].color, QColor("#1C2151")); // a role without a colour reads as navy
    EXPECT_EQ(d.roleGroups[1].color, QColor("#DC2626"));
    const OpsRoleGroup &all = d.roleGroups[2].key == "__all__" ? d.roleGroups[2] : d.roleGroups[3];
    const OpsRoleGroup &gone = d.roleGroups[2].key == "__all__" ? d.roleGroups[3] : d.roleGroups[2];
    EXPECT_EQ(all.color, app::AppColors::color(app::AppColors::mutedGrey));
    EXPECT_EQ(all.entries.size(), 2); // "any" and the log of a template that is no longer active
    EXPECT_EQ(gone.color, QColor("#1C2151"));

    // Staff rows of "Bếp": by staff id in order of appearance; a log without a staff id forms one row.
    const QList<OpsStaffGroup> staff = d.roleGroups[1].byStaff();
    ASSERT_EQ(staff.size(), 3);
    EXPECT_EQ(staff[0].name, "An");
    EXPECT_EQ(staff[1].name, "Bảo");
    EXPECT_EQ(staff[2].name, "Cúc");
    EXPECT_EQ(qRound(d.roleGroups[1].pct() * 100), 33);

    // Slots: two-digit times first, then the rest in code-unit order ("Cuối ca" before "Không xác định").
    EXPECT_EQ(slotLabelsOf(d), QStringList({"08:00", "09:00", "7:30", "Cuối ca", "Không xác định"}));
    EXPECT_EQ(d.timeSlots.last().entries.first().title, "?");
    EXPECT_EQ(d.timeSlots.last().entries.first().staff, "?");
}

TEST(OpsDashboard, OverdueNamesWithoutGrace) {
    const QList<OpsTaskTemplateModel> templates = {
        sampleTemplate("t0730", "07:30"),
        sampleTemplate("t730", "7:30"),
        sampleTemplate("end", "Cuối ca"),
        sampleTemplate("t2500", "25:00"),
    };
    const QList<OpsDailyLogModel> logs = {
        sampleLog("t0730", "pending", "u1", "An"),     sampleLog("t730", "pending", "u2", "Bảo"),
        sampleLog("end", "pending", "u3", "Cúc"),      sampleLog("t0730", "pending", "u4", "An"), // same name: once
        sampleLog("t0730", "completed", "u5", "Dũng"), sampleLog("t0730", "pending", "u6", std::nullopt),
        sampleLog("t2500", "pending", "u7", "Giang"),  sampleLog("gone", "pending", "u8", "Hà"),
    };
    const QDate day(2025, 3, 5);
    struct Case {
        QTime now;
        QStringList names;
    } cases[] = {
        {QTime(7, 30), {}},
        {QTime(7, 30, 0, 1), {"An", "?"}}, // one millisecond past 07:30
        {QTime(23, 59, 59), {"An", "?"}},  // 25:00 is 01:00 of the next day
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpsDashboardData::derive(logs, templates, {}, QDateTime(day, c.now)).overdueNames, c.names)
            << c.now.toString("HH:mm:ss.zzz").toStdString();
}
