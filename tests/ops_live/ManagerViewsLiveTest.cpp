// The manager's live dashboard and daily report on the real back end: the dashboard follows a completion made on
// another device without a refresh and its checklist sheet names the tasks; the report ranks the staff, colours
// its bands and steps through the days.
#include "OpsScreens.h"

#include "core/theme/AppColors.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/screens/dashboard/ChecklistSheet.h"
#include "modules/ops/screens/dashboard/OpsManagerDashboard.h"
#include "modules/ops/screens/report/OpsReportScreen.h"
#include "support/QtPrinters.h"

#include <QLabel>

using namespace opslive;
using namespace app::ops;
using testsupport::waitUntil;

namespace {

class ManagerViews : public OpsScreenTest {
protected:
    // A log of the shop written with superuser SQL; answers its id.
    QString addLog(const QString &templateId, const QDate &day, const QString &staffId, const QString &staffName,
                   const QString &status = QStringLiteral("pending")) {
        return db().scalar(
            QStringLiteral("INSERT INTO public.ops_daily_logs (store_id, template_id, log_date, staff_id,"
                           " staff_name, status) VALUES ($1, $2, $3::date, $4, $5, $6) RETURNING id"),
            {shop, templateId, day.toString(Qt::ISODate), staffId, staffName, status});
    }
    // `done` completed and `open` pending logs of one member on `day`.
    void addLogs(const QString &templateId, const QDate &day, const QString &staffName, int done, int open) {
        const QString staff = newId();
        for (int i = 0; i < done + open; ++i) {
            // One member has one log per template and day: a template each.
            const QString t = i == 0
                                  ? templateId
                                  : addTemplate(QStringLiteral("%1 %2").arg(staffName).arg(i), {}, roleOf(templateId));
            addLog(t, day, staff, staffName, i < done ? QStringLiteral("completed") : QStringLiteral("pending"));
        }
    }
    QString roleOf(const QString &templateId) {
        return db().scalar(
            QStringLiteral("SELECT coalesce(store_role_id::text, '') FROM public.ops_task_templates WHERE id = $1"),
            {templateId});
    }
    // What the dashboard holds and what its cells say.
    std::string dashboardState(OpsManagerDashboard *dashboard) {
        const auto state = [](const auto &cell) {
            return cell.hasError() ? "error: " + cell.errorText().toStdString()
                                   : cell.hasValue() ? std::string("value") : std::string("loading");
        };
        auto &c = env.container();
        return "total " + std::to_string(dashboard->data().total) + ", role groups " +
               std::to_string(dashboard->data().roleGroups.size()) + ", pills " + pills().join('|').toStdString() +
               "; logs " + state(c.read(opsLiveTodayLogsProvider)) + ", templates " +
               state(c.read(opsTemplatesProvider)) + ", roles " + state(c.read(opsStoreRolesProvider));
    }
    QStringList pills() {
        QStringList out;
        for (QLabel *l : window->findChildren<QLabel *>(QStringLiteral("summaryPill")))
            if (l->isVisible()) out << l->text();
        return out;
    }
};

} // namespace

TEST_F(ManagerViews, TheDashboardFollowsACompletionFromAnotherDeviceAndNamesTheTasks) {
    setNow(QTime(10, 0));
    const QString wipe = addTemplate(QStringLiteral("Lau bàn"), QStringLiteral("08:00"), serving);
    const QString trash = addTemplate(QStringLiteral("Đổ rác"), QStringLiteral("Cuối ca"));
    const QString binhsWipe = addLog(wipe, today(), w.binh, QStringLiteral("Bình"));
    addLog(trash, today(), w.binh, QStringLiteral("Bình"));
    addLog(wipe, today(), w.chi, QStringLiteral("Chi"));
    signInLan();
    auto *dashboard = open<OpsManagerDashboard>(420, 900);
    ASSERT_TRUE(dashboard);
    // The logs, and the templates and roles they belong to: three reads and two live feeds, which a busy machine
    // may take long over. Should they never come, the failure says which did not.
    ASSERT_TRUE(waitUntil([&] {
        return dashboard->data().total == 3 && dashboard->data().roleGroups.size() == 2 && pills().size() == 3;
    }, 90000)) << dashboardState(dashboard);
    EXPECT_EQ(pills(), QStringList({"3 Tổng", "0 Xong", "3 Đang làm"}));
    QStringList late = dashboard->data().overdueNames; // in feed order
    late.sort();
    EXPECT_EQ(late, QStringList({"Bình", "Chi"}));

    // Bình completes on his tablet: the dashboard follows without a refresh.
    Json args = Json::object();
    args["p_log_id"] = binhsWipe.toStdString();
    testsupport::runSync(w.binhTablet->rpc(QStringLiteral("complete_ops_task"), args).execute());
    ASSERT_TRUE(waitUntil([&] { return dashboard->data().completed == 1 && pills().size() == 3; }));
    EXPECT_EQ(pills(), QStringList({"3 Tổng", "1 Xong", "2 Đang làm"}));
    auto *alert = find<QLabel>(QStringLiteral("overdueAlertText"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "1 nhân viên có việc quá giờ: Chi");
    QStringList groups;
    for (const OpsRoleGroup &g : dashboard->data().roleGroups) groups << g.label;
    EXPECT_EQ(groups, QStringList({"Phục vụ", "Tất cả vai trò"}));

    dashboard->toggleRole(serving);
    QWidget *binhRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("staffRow")))
            if (row->isVisible() && row->property("staffName").toString() == "Bình") binhRow = row;
        return binhRow != nullptr;
    }));
    shot(QStringLiteral("ops_dashboard"));
    click(binhRow);
    ChecklistSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = find<ChecklistSheet>(QStringLiteral("checklistSheet"))) != nullptr; }));
    EXPECT_EQ(sheet->titles(), QStringList({"Lau bàn"})); // the task's title, within that role group only
    EXPECT_EQ(find<QLabel>(QStringLiteral("checklistSummary"))->text(), "1/1 nhiệm vụ · 100%");
    shot(QStringLiteral("ops_checklist"));
}

TEST_F(ManagerViews, TheReportRanksColoursAndStepsThroughTheDays) {
    // 1 March: the day before is in another month.
    const QDate first(2025, 3, 1);
    const QDateTime now(first, QTime(10, 30));
    OpsClock::setClockForTests([now] { return now; });
    const QDate before = first.addDays(-1);
    addLogs(addTemplate(QStringLiteral("Mở cửa"), QStringLiteral("07:00"), serving), first, QStringLiteral("Bình"), 3,
            0);
    addLogs(addTemplate(QStringLiteral("Kiểm tra gas"), QStringLiteral("08:00"), kitchen), first, QStringLiteral("Chi"),
            2, 1);
    addLogs(addTemplate(QStringLiteral("Đổ rác")), first, QStringLiteral("Dũng"), 0, 1);
    addLogs(addTemplate(QStringLiteral("Lau bàn"), {}, serving), before, QStringLiteral("Hà"), 3, 2);
    addLogs(addTemplate(QStringLiteral("Rửa bếp"), {}, kitchen), before, QStringLiteral("Giang"), 1, 1);
    signInLan();
    auto *report = open<OpsReportScreen>(420, 1000);
    ASSERT_TRUE(report);
    ASSERT_TRUE(waitUntil([&] { return report->bodyState() == "report"; }));
    EXPECT_EQ(report->title(), "Hôm nay");
    const auto cards = [&] {
        QStringList out;
        for (QWidget *c : window->findChildren<QWidget *>(QStringLiteral("staffCard")))
            if (!c->isHidden())
                out << c->property("staffName").toString() + QLatin1Char(' ') + c->property("percent").toString();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 3; }));
    EXPECT_EQ(cards(), QStringList({"Bình 100", "Chi 67", "Dũng 0"}));
    QStringList alerts;
    for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("alertRow")))
        if (!row->isHidden()) alerts << row->property("staffName").toString();
    EXPECT_EQ(alerts, QStringList({"Chi", "Dũng"}));
    shot(QStringLiteral("ops_report"));

    // Forward once to an empty day, then no further.
    report->_nextDay();
    ASSERT_TRUE(waitUntil([&] { return report->bodyState() == "report"; }));
    EXPECT_EQ(report->title(), "CN, 02/03/2025");
    EXPECT_EQ(find<QLabel>(QStringLiteral("reportSubtitle"))->text(), "02/03/2025");
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("emptyReportTitle")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("emptyReportTitle"))->text(), "Không có dữ liệu");
    click(report->nextButton());
    EXPECT_EQ(report->_dateStr(), "2025-03-02");

    // Back across the month end: 60 % "Đang làm", 50 % "Chậm trễ", while a role at 50 % is amber; no alert section.
    click(report->previousButton());
    click(report->previousButton());
    EXPECT_EQ(report->_dateStr(), "2025-02-28");
    ASSERT_TRUE(waitUntil([&] { return report->bodyState() == "report" && cards().size() == 2; }));
    EXPECT_EQ(cards(), QStringList({"Hà 60", "Giang 50"}));
    QStringList statuses;
    for (QLabel *l : window->findChildren<QLabel *>(QStringLiteral("staffStatus")))
        if (!l->isHidden()) statuses << l->text();
    EXPECT_EQ(statuses, QStringList({"Đang làm", "Chậm trễ"}));
    QWidget *kitchenRow = nullptr;
    for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("roleRow")))
        if (!row->isHidden() && row->property("roleName").toString() == "Bếp") kitchenRow = row;
    ASSERT_TRUE(kitchenRow);
    EXPECT_EQ(kitchenRow->property("bandColor").value<QColor>(), app::AppColors::color(app::AppColors::ops::close));
    EXPECT_FALSE(find(QStringLiteral("alertRow")));
    EXPECT_TRUE(find(QStringLiteral("miniStat"))); // "2 chưa làm" stays on the card
}

// The report of today left open past midnight: the same day with its data, no longer "Hôm nay" nor with the
// pending section of today.
TEST_F(ManagerViews, TheReportOfTodayTurnsToItsDateAtMidnight) {
    const QDate first(2025, 3, 1);
    const auto now = std::make_shared<QDateTime>(first, QTime(23, 59, 59, 990));
    OpsClock::setClockForTests([now] { return *now; });
    addLogs(addTemplate(QStringLiteral("Đổ rác")), first, QStringLiteral("Dũng"), 0, 1);
    signInLan();
    auto *report = open<OpsReportScreen>(420, 1000);
    ASSERT_TRUE(report);
    const auto alerts = [&] {
        QStringList out;
        for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("alertRow")))
            if (!row->isHidden()) out << row->property("staffName").toString();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return report->bodyState() == "report" && alerts() == QStringList{"Dũng"}; }));
    EXPECT_EQ(report->title(), "Hôm nay");

    *now = QDateTime(first.addDays(1), QTime(0, 0));
    ASSERT_TRUE(waitUntil([&] { return report->title() == "Th 7, 01/03/2025"; })) << report->title().toStdString();
    EXPECT_EQ(report->_dateStr(), "2025-03-01");
    EXPECT_EQ(report->bodyState(), "report");
    EXPECT_EQ(alerts(), QStringList());
}
