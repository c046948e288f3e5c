// The day's report made from its logs: counts, staff ranking, role groups and their labels.
#include "modules/ops/models/OpsReportData.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;

namespace {

OpsDailyLogModel log(const char *templateId, std::optional<QString> staffId, std::optional<QString> staffName,
                     const char *status) {
    static int n = 0;
    OpsDailyLogModel l;
    l.id = QStringLiteral("l%1").arg(++n);
    l.templateId = QString::fromLatin1(templateId);
    l.staffId = std::move(staffId);
    l.staffName = std::move(staffName);
    l.status = QString::fromLatin1(status);
    return l;
}

const QHash<QString, OpsReportTemplate> templates = {
    {"t-bep", {"t-bep", "Kiểm tra gas", QStringLiteral("r-bep")}},
    {"t-pv", {"t-pv", "Setup bàn", QStringLiteral("r-pv")}},
    {"t-pv2", {"t-pv2", "Lau bàn", QStringLiteral("r-pv2")}},  // another role with the same name
    {"t-any", {"t-any", "Đổ rác", std::nullopt}},
    {"t-gone-role", {"t-gone-role", "Camera", QStringLiteral("r-deleted")}},
    {"t-khac-role", {"t-khac-role", "Khác", QStringLiteral("r-khac")}},
};
const QHash<QString, QString> roleNames = {
    {"r-bep", "Bếp"}, {"r-pv", "Phục vụ"}, {"r-pv2", "Phục vụ"}, {"r-khac", "Khác"}};

QStringList staffOrder(const OpsReportData &r) {
    QStringList out;
    for (const auto &s : r.byStaff) out << QStringLiteral("%1 %2/%3").arg(s.staffName).arg(s.completed()).arg(s.logs.size());
    return out;
}

QStringList roleOrder(const OpsReportData &r) {
    QStringList out;
    for (const auto &g : r.byRole) out << QStringLiteral("%1 %2/%3").arg(g.roleName).arg(g.completed()).arg(g.logs.size());
    return out;
}

} // namespace

TEST(OpsReport, NoLogsIsTheEmptyReport) {
    const OpsReportData r = OpsReportData::fromLogs({}, templates, roleNames);
    EXPECT_EQ(r.total + r.completed + r.missed + r.pending, 0);
    EXPECT_TRUE(r.byStaff.isEmpty());
    EXPECT_TRUE(r.byRole.isEmpty());
}

TEST(OpsReport, StaffRankedByCompletionAndRolesGroupedByLabel) {
    const QList<OpsDailyLogModel> logs = {
        // Bình 0 of 1, An 3 of 3, Chi 2 of 3 (one missed counts as not done).
        log("t-bep", "u-binh", "Bình", "pending"),
        log("t-pv", "u-an", "An", "completed"),   log("t-pv2", "u-an", "An (đổi tên)", "completed"),
        log("t-any", "u-an", "An", "completed"),  log("t-gone-role", "u-chi", "Chi", "completed"),
        log("t-khac-role", "u-chi", "Chi", "missed"), log("t-deactivated", "u-chi", "Chi", "completed"),
        // No staff id: one group named after its first log.
        log("t-any", std::nullopt, std::nullopt, "pending"), log("t-any", std::nullopt, "Dũng", "odd"),
    };
    const OpsReportData r = OpsReportData::fromLogs(logs, templates, roleNames);
    EXPECT_EQ(r.total, 9);
    EXPECT_EQ(r.completed, 5);
    EXPECT_EQ(r.missed, 1);
    EXPECT_EQ(r.pending, 2);  // "odd" is neither: total ≠ completed + missed + pending
    EXPECT_EQ(staffOrder(r), QStringList({"An 3/3", "Chi 2/3", "Bình 0/1", "Không rõ 0/2"}));
    EXPECT_EQ(r.byStaff[1].pending(), 0);
    EXPECT_EQ(r.byStaff[1].missed(), 1);
    EXPECT_DOUBLE_EQ(r.byStaff[1].completionPct(), 2.0 / 3.0);
    // Deactivated template and no role: "Tất cả"; a role that is gone and a role named "Khác": "Khác";
    // two roles named "Phục vụ": one row. Labels in code unit order.
    EXPECT_EQ(roleOrder(r), QStringList({"Bếp 0/1", "Khác 1/2", "Phục vụ 2/2", "Tất cả 2/4"}));
}

TEST(OpsReport, SharesOfSmallGroups) {
    struct Case {
        QList<const char *> statuses;
        double share;
    };
    const Case cases[] = {{{"completed", "completed", "completed", "pending", "pending"}, 0.6},
                          {{"completed", "pending"}, 0.5},
                          {{"missed"}, 0.0}};
    for (const Case &c : cases) {
        QList<OpsDailyLogModel> logs;
        for (const char *st : c.statuses) logs << log("t-any", "u", "U", st);
        const OpsReportData r = OpsReportData::fromLogs(logs, templates, roleNames);
        EXPECT_DOUBLE_EQ(r.byStaff.first().completionPct(), c.share);
        EXPECT_DOUBLE_EQ(r.byRole.first().completionPct(), c.share);
    }
}
