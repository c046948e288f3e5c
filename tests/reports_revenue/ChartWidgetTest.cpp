/*
 * Shows the revenue bar chart in a window, clicks its bars and checks sizes, selection and tooltip
 * position. Each test sets the width and the points and waits for the window to be exposed before
 * it reads any geometry. The widget works out its own height, so the 10 passed to resize does not
 * last.
 */
#include "modules/reports/revenue/RevenueBarChart.h"
#include "support/AppEnvironment.h"
#include "support/Screenshot.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace app::reports;

namespace {

// Today at 14:30 with sales at 9h and 11h.
QList<ChartPoint> afternoonHours() {
    QList<ChartPoint> out;
    for (int h = 0; h <= 14; ++h) out << ChartPoint{QString::number(h) + QStringLiteral("h"), 0, 0};
    // The index equals the hour, so these replace the zero points for 9h and 11h.
    out[9] = {QStringLiteral("9h"), 3, 420000};
    out[11] = {QStringLiteral("11h"), 5, 1250000};
    return out;
}

class RevenueChartTest : public ::testing::Test {
protected:
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
};

} // namespace

TEST_F(RevenueChartTest, TapsToggleTheTooltipAndStubsIgnoreThem) {
    RevenueBarChart chart;
    chart.resize(420, 10);
    chart.setPoints(afternoonHours());
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    // The default bar area is 180; the width of 420 plays no part in a call here.
    EXPECT_EQ(chart.height(), 8 + 180 + RevenueBarChart::kLabelRow);
    // Fifteen points fall in the band of 8 to 15, which gets bars 24 wide.
    EXPECT_EQ(chart.barRect(11).width(), 24);
    EXPECT_EQ(chart.barRect(11).height(), 180); // above the top milestone: full height
    EXPECT_EQ(chart.barRect(3).height(), 2);    // a stub

    // The hour has no sales, so its bar cannot be selected.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.barRect(3).center().toPoint());
    EXPECT_FALSE(chart.selected());

    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.barRect(9).center().toPoint());
    ASSERT_EQ(chart.selected(), 9);
    const QRectF tip = chart.tooltipRect();
    EXPECT_FALSE(tip.isEmpty());
    // The tooltip ends 6 px above its bar, which is about 76 px tall: 420000 of 1000000 on 180.
    EXPECT_NEAR(tip.bottom(), chart.barRect(9).top() - 6, 0.5);
    testsupport::saveScreenshot(&chart, QStringLiteral("report_revenue_chart_tooltip"));

    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.barRect(9).center().toPoint());
    EXPECT_FALSE(chart.selected());

    // New points (a period switch) clear the selection.
    chart.tapBar(11);
    ASSERT_EQ(chart.selected(), 11);
    chart.setPoints(afternoonHours());
    EXPECT_FALSE(chart.selected());
}

TEST_F(RevenueChartTest, WideMonthUsesNarrowBars) {
    RevenueBarChart chart;
    // The taller bar area has to be set by the caller: 800 is at least 750, which gives 230.
    chart.setChartHeight(chartHeightFor(800));
    chart.resize(760, 10);
    QList<ChartPoint> month;
    // Every fifth day has no revenue and shows as a stub among growing bars.
    for (int d = 1; d <= 30; ++d)
        month << ChartPoint{QStringLiteral("%1/6").arg(d, 2, 10, QLatin1Char('0')), d % 4,
                            d % 5 == 0 ? 0.0 : d * 90000.0};
    chart.setPoints(month);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    EXPECT_EQ(chart.height(), 8 + 230 + RevenueBarChart::kLabelRow);
    EXPECT_EQ(chart.barRect(0).width(), 14);
    // Index 27 is day 28 with 2520000, not one of the zero days, so the tap selects it for the
    // picture.
    chart.tapBar(27);
    testsupport::saveScreenshot(&chart, QStringLiteral("report_revenue_chart_month"));
}
