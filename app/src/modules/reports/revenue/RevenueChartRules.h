#pragma once
// The numbers behind the revenue chart: its scale, bar sizes, growth timing and which axis labels show.
#include <QList>
#include <QString>
#include <optional>

namespace app::reports {

// One bar: an hour of today or a day of a week or month.
struct ChartPoint {
    QString label;
    int orders = 0;
    double value = 0;

    bool operator==(const ChartPoint &) const = default;
};

// Five scale lines for a largest value `m`: step × k × 1…5, k the power of ten below m / 5 and the step the
// nearest of 1, 2, 5, 10 (so the top may lie under the tallest bar: 1,250,000 → 200,000 … 1,000,000).
QList<double> computeMilestones(double m);
// The largest point value, at least 1.
double chartScaleInput(const QList<ChartPoint> &points);

// 36 px up to 7 bars, 24 up to 15, else 14.
int barWidthFor(int count);
// 230 px on a screen at least 750 px wide, else 180.
int chartHeightFor(int screenWidth);
// How long bar `index` takes to grow (300 ms + 15 ms per bar before it).
int growMsFor(int index);
// A bar's height for `value` against the scale's top, between 2 and `chartHeight`.
double barHeightFor(double value, double top, int chartHeight);

// The axis labels as drawn: all up to 7 points; beyond that only the first, the last, the selected one and every
// ceil(n / 4)-th, the rest blank.
QList<QString> shownAxisLabels(const QList<ChartPoint> &points, std::optional<int> selected);

// Where the shown axis labels go, in the order of their slots: label i is `widths[i]` wide and wanted centred on
// `centres[i]`. Each is kept between `left` and `right` and at least `gap` from its neighbours: the last one moves in
// from the chart's right edge, and labels of adjacent slots move apart. Returns each label's left edge.
QList<double> placeAxisLabels(const QList<double> &centres, const QList<double> &widths, double left, double right,
                              double gap);

} // namespace app::reports
