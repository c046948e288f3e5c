// The revenue and product tabs on their real reads: local day bounds, the neighbour's sales absent, the category.
#include "dashboard_live/DashboardLiveFixture.h"
#include "modules/reports/products/ProductSalesTab.h"
#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/revenue/RevenueReportTab.h"

#include <QTest>
#include <QVBoxLayout>

using namespace app;
using namespace app::reports;
using dashlive::localTime;
using dashlive::SeedOrder;
using testsupport::waitUntil;

namespace {

class RevenueTabsLive : public dashlive::DashboardLive {
protected:
    void SetUp() override {
        DashboardLive::SetUp();
        reportClock() = [this] { return now; };
    }
    void TearDown() override {
        reportClock() = nullptr;
        DashboardLive::TearDown();
    }
    // Shows `tab` in a window, loads it and waits for its answer.
    template <class Tab>
    Tab *open(QWidget &window) {
        window.resize(480, 1200);
        auto *col = new QVBoxLayout(&window);
        auto *tab = new Tab(&window);
        col->addWidget(tab);
        window.show();
        tab->reload();
        EXPECT_TRUE(waitUntil([&] { return tab->state() != ReportTab::State::loading; }));
        EXPECT_EQ(tab->state(), ReportTab::State::content) << tab->errorMessage().toStdString();
        return tab;
    }

    QDate today{2025, 3, 12};
    QDateTime now = localTime(today, 14, 30);
};

} // namespace

TEST_F(RevenueTabsLive, TodayIsTheLocalDayOfThisStore) {
    const QString lan = member(store, QStringLiteral("Lan"));
    order(store, {.amount = 100000, .staff = lan, .at = localTime(today, 0, 30)});
    order(store, {.amount = 250000, .method = QStringLiteral("transfer"), .staff = lan, .at = localTime(today, 9, 5)});
    order(store, {.amount = 70000, .at = localTime(today.addDays(-1), 23, 50)});
    order(neighbour, {.amount = 990000, .at = localTime(today, 9, 10)});

    QWidget window;
    auto *tab = open<RevenueReportTab>(window);
    EXPECT_EQ(tab->figures().revenue, 350000);
    EXPECT_EQ(tab->figures().orderCount, 2);
    ASSERT_EQ(tab->figures().cashiers.size(), 1);
    EXPECT_EQ(tab->figures().cashiers[0].name, "Lan");
    ASSERT_TRUE(tab->chart());
    const QList<ChartPoint> points = tab->chart()->points();
    ASSERT_EQ(points.size(), 15);
    EXPECT_EQ(points[0].value, 100000); // 00:30 local is hour 0 of today
    EXPECT_EQ(points[9].value, 250000);

    // The week: yesterday's sale on its own day, in the week's chart.
    auto *pills = tab->periodBar()->pills();
    QTest::mouseClick(pills, Qt::LeftButton, {}, pills->pillRect(ReportPeriod::week).center());
    ASSERT_TRUE(waitUntil([&] { return tab->heldPeriod() == ReportPeriod::week; }));
    ASSERT_EQ(tab->figures().days.size(), 3); // Monday 10 to today
    EXPECT_EQ(tab->figures().days[1].date, today.addDays(-1));
    EXPECT_EQ(tab->figures().days[1].revenue, 70000);
    EXPECT_EQ(tab->figures().days[2].revenue, 350000);
    EXPECT_EQ(tab->figures().revenue, 420000);
}

TEST_F(RevenueTabsLive, ProductsByCategory) {
    const QString coffee = product(store, QStringLiteral("Cà phê sữa"), QStringLiteral("Cà phê"));
    const QString tea = product(store, QStringLiteral("Trà đào"), QStringLiteral("Trà"));
    const QDateTime at = localTime(today, 8, 0);
    const QString o = order(store, {.amount = 115000, .at = at});
    item(store, o, coffee, QStringLiteral("Cà phê sữa"), QStringLiteral("Cà phê sữa"), 2, 60000, at);
    item(store, o, tea, QStringLiteral("Trà đào"), QStringLiteral("Trà đào"), 1, 55000, at);

    QWidget window;
    auto *tab = open<ProductSalesTab>(window);
    EXPECT_EQ(tab->held().categories, QStringList({"Cà phê", "Trà"}));
    ASSERT_EQ(tab->held().top.size(), 2);
    EXPECT_EQ(tab->held().top[0].name, "Cà phê sữa");

    tab->chooseCategory(QStringLiteral("Trà"));
    ASSERT_TRUE(
        waitUntil([&] { return tab->state() == ReportTab::State::content && tab->held().top.size() == 1; }));
    EXPECT_EQ(tab->held().top[0].name, "Trà đào");
    EXPECT_EQ(tab->category(), QStringLiteral("Trà"));
}
