// Every page of the shell, signed in as the owner of a café with a busy day's data, from a 500-px window to a
// 1920-px one (both layouts of the shell) at 600, 768 and 1080 px high: with every inner tab opened, no label,
// button, tab, drop-down or painted text is shortened or cut (unless marked as one that may), no widget is squeezed
// below its minimum, no laid-out widgets overlap, and no control lies outside the window or under a floating button;
// the floor's occupied cards paint their table's name and amount in each card size.
// The pages are split into groups, each a ctest entry of its own (tests/page_fit_live/CMakeLists.txt).
#include "PageFitLive.h"

#include "modules/ban/rules/FloorRules.h"
#include "modules/ban/screens/floor/BanScreen.h"
#include "modules/chamcong/ManagerView.h"
#include "modules/dashboard/screens/ModuleSection.h"
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/revenue/RevenueReportTab.h"
#include "modules/reports/screens/ReportScreen.h"
#include "modules/settings/backup/BackupScreen.h"
#include "modules/settings/feedback/BugReportScreen.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/screens/PeriodDetailScreen.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"

using namespace app;
using pagefit::PageFitLive;
using testsupport::waitUntil;

namespace {

class ShellPagesFit : public PageFitLive {
protected:
    void TearDown() override {
        reportClock() = nullptr;
        PageFitLive::TearDown();
    }

    // The report page's clock: the café's day at `hour`:40.
    void setReportHour(int hour) {
        reportClock() = [day = cafe.day, hour] { return QDateTime(day, QTime(hour, 40)); };
    }

    // With the revenue tab shown, its chart holds the hours 0h to `hour`h.
    QStringList chartMissing(ReportScreen *reports, int hour) {
        auto *revenue = qobject_cast<reports::RevenueReportTab *>(reports->page());
        if (!revenue) return {};
        const reports::RevenueBarChart *chart = revenue->chart();
        if (!chart) return {QStringLiteral("no revenue chart at %1h").arg(hour)};
        if (chart->points().size() != hour + 1)
            return {QStringLiteral("the revenue chart shows %1 hours, not 0h to %2h")
                        .arg(chart->points().size())
                        .arg(hour)};
        return {};
    }

    // The revenue chart at the other hours where its labels move (the last one, bold, at the chart's right edge; the
    // last beside another shown one), at every width.
    void visitTheChartsHours(ReportScreen *reports, const QString &name) {
        for (const int hour : {0, 5, 16, 17}) {
            const QString view = QStringLiteral("%1 › Doanh thu lúc %2h").arg(name).arg(hour);
            if (!chosen(view)) continue;
            setReportHour(hour);
            reports->selectTab(1); // the revenue tab made again, reading at the new hour
            reports->selectTab(0);
            mustShow = [this, reports, hour] { return chartMissing(reports, hour); };
            for (const pagefit::WindowSize size : pagefit::pageSizes()) {
                if (size.height != 768) continue; // the chart's width is what moves its labels
                if (!resizeTo(size)) {
                    failures << QStringLiteral("%1: the window cannot take %2×%3")
                                    .arg(view, QString::number(size.width), QString::number(size.height));
                    continue;
                }
                check(view, size);
            }
        }
        mustShow = nullptr;
    }

    void visitTabs(std::initializer_list<int> tabs) {
        MainShell *shell = openShell();
        ASSERT_TRUE(shell);
        ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
        for (const int tab : tabs) {
            if (!shell->allowedTabs().contains(tab) || !chosen(NavTabs::tab(tab).label)) continue;
            // The report page reads at a set hour of the café's day: the last of the day first (the most bars).
            if (tab == NavTabs::kReports) setReportHour(23);
            env.container().set(navTabProvider, tab);
            ASSERT_TRUE(
                waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
                << "tab " << tab;
            shellPage = shell->page(tab);
            // An occupied table's card paints its name and amount, in every card size; the home's tiles paint their
            // texts inside their shapes.
            mustShow = tab == NavTabs::kTables ? std::function<QStringList()>([this] { return occupiedCardsMissing(); })
                       : tab == NavTabs::kDashboard
                           ? std::function<QStringList()>([this] { return moduleTilesMissing(); })
                           : nullptr;
            auto *reports = qobject_cast<ReportScreen *>(shellPage);
            if (reports) mustShow = [this, reports] { return chartMissing(reports, 23); };
            visitAtEverySize(shellPage, NavTabs::tab(tab).label);
            if (reports) visitTheChartsHours(reports, NavTabs::tab(tab).label);
            // The home in its edit mode: the tiles drawn as they rock, and the "+" tile.
            if (auto *modules = shellPage->findChild<dashboard::ModuleSection *>()) {
                modules->_toggleEditMode();
                ASSERT_TRUE(waitUntil([&] { return modules->isEditMode() && modules->addTile(); }));
                visitAtEverySize(shellPage, NavTabs::tab(tab).label + QStringLiteral(" › Sửa"));
                modules->_toggleEditMode();
                ASSERT_TRUE(waitUntil([&] { return !modules->isEditMode(); }));
            }
            // The time clock's week and month of the café's last closed shift (whatever day the test runs): the
            // members' closed shifts, their groups open.
            if (auto *clock = shellPage->findChild<chamcong::ManagerView *>()) {
                const QDate last = QDate::fromString(
                    testsupport::TestBackend::instance().scalar(
                        QStringLiteral("SELECT to_char(max(clock_in) AT TIME ZONE 'Asia/Ho_Chi_Minh', 'YYYY-MM-DD')"
                                       " FROM public.staff_shifts WHERE store_id = $1 AND clock_out IS NOT NULL"),
                        {cafe.store}),
                    Qt::ISODate);
                clock->setWeekOf(last);
                clock->setMonthOf(last);
                for (const auto &[period, label] : {std::pair{chamcong::Period::Week, QStringLiteral("Tuần")},
                                                    std::pair{chamcong::Period::Month, QStringLiteral("Tháng")}}) {
                    clock->setPeriod(period);
                    QList<chamcong::EmployeeGroup *> groups;
                    ASSERT_TRUE(waitUntil([&] {
                        groups = clock->findChildren<chamcong::EmployeeGroup *>();
                        return !groups.isEmpty();
                    })) << label.toStdString();
                    for (chamcong::EmployeeGroup *group : groups) {
                        group->setExpanded(true);
                        if (group->onToggled) group->onToggled(true);
                    }
                    visitAtEverySize(shellPage, NavTabs::tab(tab).label + QStringLiteral(" › ") + label);
                }
                clock->setPeriod(chamcong::Period::Today);
            }
            // The floor in its other card sizes.
            if (auto *floor = qobject_cast<ban::BanScreen *>(shellPage)) {
                for (const auto &[size, label] : {std::pair{ban::TableCardSize::kSmall, QStringLiteral("Nhỏ")},
                                                  std::pair{ban::TableCardSize::kLarge, QStringLiteral("To")}}) {
                    floor->setCardSize(size);
                    visitAtEverySize(floor, NavTabs::tab(tab).label + QStringLiteral(" › ") + label);
                }
                floor->setCardSize(ban::TableCardSize::kMedium);
            }
            mustShow = nullptr;
        }
        shellPage = nullptr;
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                        << failures.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(ShellPagesFit, HomeAndFloorReadWholeAtEverySize) { visitTabs({NavTabs::kDashboard, NavTabs::kTables}); }

TEST_F(ShellPagesFit, CounterKitchenAndTimeClockReadWholeAtEverySize) {
    visitTabs({NavTabs::kPos, NavTabs::kKitchen, NavTabs::kTimeClock});
}

TEST_F(ShellPagesFit, StockAndCashBookReadWholeAtEverySize) { visitTabs({NavTabs::kInventory, NavTabs::kFinance}); }

TEST_F(ShellPagesFit, CustomersReadWholeAtEverySize) { visitTabs({NavTabs::kLoyalty}); }

// The report page, at 23h and at the other hours where its chart's labels move.
TEST_F(ShellPagesFit, ReportsReadWholeAtEverySize) { visitTabs({NavTabs::kReports}); }

TEST_F(ShellPagesFit, StaffRecipesAndPayrollReadWholeAtEverySize) {
    visitTabs({NavTabs::kStaff, NavTabs::kRecipes, NavTabs::kPayroll});
}

TEST_F(ShellPagesFit, OpsSettingsAndLogsReadWholeAtEverySize) {
    visitTabs({NavTabs::kOps, NavTabs::kSettings, NavTabs::kActivityLog});
}

TEST_F(PageFitLive, PagesOpenedFromThePagesReadWholeAtEverySize) {
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    shellPage = nullptr;
    env.container().set(navTabProvider, NavTabs::kDashboard);
    for (const QString &route : {QStringLiteral("/kho/phieu_nhap"), QStringLiteral("/kho/suppliers"),
                                 QStringLiteral("/discount_management"), QStringLiteral("/bill_printer")}) {
        if (!chosen(route)) continue;
        resizeTo(pagefit::kSizes[0]);
        nav->pushNamed(route);
        ASSERT_TRUE(waitUntil([&] { return nav->currentName() == route && nav->currentRoute()->isVisible(); }))
            << route.toStdString();
        visitAtEverySize(nav->currentRoute(), route);
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; })) << route.toStdString();
    }
    // Pages the shell's pages open: the payroll's period, payslip, report and salary settings, the settings' backup
    // and feedback, a goods-received note.
    auto &be = testsupport::TestBackend::instance();
    const auto row = [&be](const QString &table, const QString &id) {
        return be.query(QStringLiteral("SELECT * FROM public.%1 WHERE id = $1").arg(table), {id}).at(0);
    };
    const tinhluong::PayrollPeriodModel period =
        tinhluong::PayrollPeriodModel::fromMap(row("payroll_periods", cafe.period));
    const tinhluong::PayrollRecordModel record =
        tinhluong::PayrollRecordModel::fromMap(row("payroll_records", cafe.record));
    Json note = row("purchase_orders", cafe.purchaseOrder);
    note["__items"] = be.query(QStringLiteral("SELECT * FROM public.purchase_items WHERE po_id = $1 ORDER BY line_no"),
                               {cafe.purchaseOrder});
    const PurchaseOrderModel po = PurchaseOrderModel::fromMap(note);
    const QList<std::pair<QString, std::function<QWidget *()>>> opened = {
        {QStringLiteral("Tính lương › Kỳ lương"), [&] { return new tinhluong::PeriodDetailScreen(period); }},
        {QStringLiteral("Tính lương › Phiếu lương"), [&] { return new tinhluong::RecordDetailScreen(record, period); }},
        {QStringLiteral("Tính lương › Báo cáo"), [] { return new tinhluong::PayrollReportScreen; }},
        {QStringLiteral("Tính lương › Cấu hình lương"), [] { return new tinhluong::StaffSalaryConfigScreen; }},
        {QStringLiteral("Cài đặt › Sao lưu"), [] { return new settings::BackupScreen; }},
        {QStringLiteral("Cài đặt › Gửi phản hồi"), [] { return new settings::BugReportScreen; }},
        {QStringLiteral("Kho › Phiếu nhập PN-FIT-000123"), [&] { return new PoDetailScreen(po); }},
    };
    for (const auto &[name, make] : opened) {
        if (!chosen(name)) continue;
        resizeTo(pagefit::kSizes[0]);
        nav->push(make());
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 2 && nav->currentRoute()->isVisible(); }))
            << name.toStdString();
        visitAtEverySize(nav->currentRoute(), name);
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; })) << name.toStdString();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
