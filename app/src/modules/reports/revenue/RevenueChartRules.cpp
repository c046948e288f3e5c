/*
 * Works out the chart's scale, sizes, timing and label positions as plain functions without state.
 * chartScaleInput() reduces the points to one value for computeMilestones(), whose last entry
 * serves as the top for barHeightFor(). shownAxisLabels() blanks the labels to leave out, and
 * placeAxisLabels() spaces those that remain.
 */
#include "modules/reports/revenue/RevenueChartRules.h"

#include <algorithm>
#include <cmath>

namespace app::reports {

QList<double> computeMilestones(double m) {
    // Without a positive maximum there is no logarithm to take, so a fixed scale stands in.
    if (m <= 0) return {200000, 400000, 600000, 800000, 1000000};
    // The divisor is ln 10, which makes this the power of ten at or below m / 5. For 400,000 that
    // is 80,000, so e is 4, k is 10,000 and r is 8; the step becomes 10 and the lines run from
    // 100,000 to 500,000.
    const int e = int(std::floor(std::log(m / 5) / 2.302585092994046));
    double k = 1;
    if (e >= 0)
        for (int i = 0; i < e; ++i) k *= 10;
    else
        k = std::pow(10.0, e);
    const double r = (m / 5) / k;
    const double step = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
    QList<double> out;
    for (int i = 1; i <= 5; ++i) out << step * k * i;
    return out;
}

double chartScaleInput(const QList<ChartPoint> &points) {
    double m = 1.0;
    for (const ChartPoint &p : points) m = std::max(m, p.value);
    return m;
}

int barWidthFor(int count) { return count <= 7 ? 36 : count <= 15 ? 24 : 14; }

int chartHeightFor(int screenWidth) { return screenWidth >= 750 ? 230 : 180; }

int growMsFor(int index) { return 300 + 15 * index; }

double barHeightFor(double value, double top, int chartHeight) {
    const double h = top > 0 ? chartHeight * value / top : 0;
    // The upper limit matters because a value may exceed the top: 1,250,000 against 1,000,000 in
    // 180 px would be 225 and is held at 180.
    return std::clamp(h, 2.0, double(chartHeight));
}

QList<QString> shownAxisLabels(const QList<ChartPoint> &points, std::optional<int> selected) {
    const int n = int(points.size());
    QList<QString> out;
    // Rounds n / 4 up, so it is at least 1 for any point: 30 points give 8, which shows indexes 0,
    // 8, 16, 24 and the last, 29.
    const int every = (n + 3) / 4;
    for (int i = 0; i < n; ++i) {
        const bool shown = n <= 7 || i == 0 || i == n - 1 || (selected && *selected == i) || i % every == 0;
        out << (shown ? points.at(i).label : QString());
    }
    return out;
}

QList<double> placeAxisLabels(const QList<double> &centres, const QList<double> &widths, double left, double right,
                              double gap) {
    const qsizetype n = std::min(centres.size(), widths.size());
    QList<double> x(n);
    // Rightwards from the left edge, then leftwards from the right one: a label moves only as far as it must.
    for (qsizetype i = 0; i < n; ++i) {
        x[i] = std::max(centres[i] - widths[i] / 2, left);
        if (i > 0) x[i] = std::max(x[i], x[i - 1] + widths[i - 1] + gap);
    }
    // Each label must be settled before the one to its left is checked against it, hence the
    // backward order. Two labels 30 wide centred on 40 and 80, with right at 90 and gap 4, come in
    // at 25 and 65; the second moves to 60 and the first may stay.
    for (qsizetype i = n - 1; i >= 0; --i) {
        x[i] = std::min(x[i], right - widths[i]);
        if (i < n - 1) x[i] = std::min(x[i], x[i + 1] - gap - widths[i]);
    }
    return x;
}

} // namespace app::reports
