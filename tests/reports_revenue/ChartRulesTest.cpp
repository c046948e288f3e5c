#include "modules/reports/revenue/RevenueChartRules.h"
#include "modules/reports/revenue/DailyMoney.h"

#include <gtest/gtest.h>

using namespace app::reports;

namespace {

QList<ChartPoint> hourPoints(int count) {
    QList<ChartPoint> out;
    for (int h = 0; h < count; ++h) out << ChartPoint{QString::number(h) + QStringLiteral("h"), 0, 0};
    return out;
}

QList<int> shownIndices(const QList<QString> &labels) {
    QList<int> out;
    for (int i = 0; i < labels.size(); ++i)
        if (!labels.at(i).isEmpty()) out << i;
    return out;
}

} // namespace

TEST(RevenueChartRules, MilestonesRoundTheStepToTheNearest) {
    struct Case {
        double m;
        QList<double> expected;
    };
    const QList<Case> cases{
        // r = 2.5 → step 2: the top (1,000,000) lies under the tallest bar.
        {1250000, {200000, 400000, 600000, 800000, 1000000}},
        // r = 7.2 → step 10.
        {3600000, {1000000, 2000000, 3000000, 4000000, 5000000}},
        // r = 1.4 → step 1.
        {700000, {100000, 200000, 300000, 400000, 500000}},
        // Below 5: a negative power of ten.
        {1, {0.2, 0.4, 0.6, 0.8, 1}},
        {0, {200000, 400000, 600000, 800000, 1000000}},
    };
    for (const Case &c : cases) {
        const QList<double> got = computeMilestones(c.m);
        ASSERT_EQ(got.size(), 5) << c.m;
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.m << " #" << i;
    }
    // The chart folds its largest value from 1: no points or only zero days scale from 1.
    EXPECT_EQ(chartScaleInput({}), 1.0);
    EXPECT_EQ(chartScaleInput({{"a", 1, 1250000}, {"b", 2, 90000}}), 1250000.0);
}

TEST(RevenueChartRules, ThinnedLabelsKeepEnds16thAndSelection) {
    // 31 days: ceil(31 / 4) = 8 → 0, 8, 16, 24 and the last.
    QList<ChartPoint> month;
    for (int d = 1; d <= 31; ++d) month << ChartPoint{QStringLiteral("%1/1").arg(d, 2, 10, QLatin1Char('0')), 0, 1};
    EXPECT_EQ(shownIndices(shownAxisLabels(month, std::nullopt)), QList<int>({0, 8, 16, 24, 30}));
    EXPECT_EQ(shownIndices(shownAxisLabels(month, 13)), QList<int>({0, 8, 13, 16, 24, 30}));
    // The blanks repeat (one empty text per hidden point).
    EXPECT_EQ(shownAxisLabels(month, std::nullopt).count(QString()), 26);

    // Today at 14:30: 0h … 14h, 15 points → 0h, 4h, 8h, 12h, 14h.
    const QList<QString> today = shownAxisLabels(hourPoints(15), std::nullopt);
    EXPECT_EQ(shownIndices(today), QList<int>({0, 4, 8, 12, 14}));
    EXPECT_EQ(today[12], "12h");
    // A week shows every label.
    EXPECT_EQ(shownIndices(shownAxisLabels(hourPoints(7), std::nullopt)).size(), 7);
}

TEST(RevenueChartRules, AxisLabelsStayInsideTheChartAndApart) {
    struct Case {
        const char *what;
        QList<double> centres, widths, lefts;
    };
    // A chart from 0 to 300, labels 4 px apart.
    const QList<Case> cases{
        {"room for all: centred", {50, 150}, {20, 20}, {40, 140}},
        {"the last at the right edge moves in", {120, 295}, {20, 24}, {110, 276}},
        {"the first at the left edge moves in", {4, 100}, {20, 20}, {0, 90}},
        {"neighbours move apart, rightwards", {200, 214, 228}, {22, 22, 26}, {189, 215, 241}},
        {"the last at the edge pushes its neighbour", {270, 285}, {22, 24}, {250, 276}},
    };
    for (const Case &c : cases) {
        const QList<double> got = placeAxisLabels(c.centres, c.widths, 0, 300, 4);
        ASSERT_EQ(got.size(), c.lefts.size()) << c.what;
        for (qsizetype i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.lefts[i]) << c.what << " #" << i;
    }
}

TEST(RevenueChartRules, BarSizesAndTiming) {
    struct Case {
        int count, width;
    };
    for (const Case c : {Case{1, 36}, Case{7, 36}, Case{8, 24}, Case{15, 24}, Case{16, 14}, Case{31, 14}})
        EXPECT_EQ(barWidthFor(c.count), c.width) << c.count;
    EXPECT_EQ(chartHeightFor(749), 180);
    EXPECT_EQ(chartHeightFor(750), 230);
    EXPECT_EQ(growMsFor(0), 300);
    EXPECT_EQ(growMsFor(30), 750);
    // Tallest bar above the top is capped; a tiny one is still 2 px.
    EXPECT_EQ(barHeightFor(1250000, 1000000, 230), 230);
    EXPECT_EQ(barHeightFor(1, 1000000, 230), 2);
    EXPECT_DOUBLE_EQ(barHeightFor(500000, 1000000, 180), 90);
}

TEST(RevenueTexts, DailyMoney) {
    EXPECT_EQ(dailyMoney(0), "0đ");
    EXPECT_EQ(dailyMoney(-5), "0đ");
    EXPECT_EQ(dailyMoney(45000), "45.000 đ");
}
