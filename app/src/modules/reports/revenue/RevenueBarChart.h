#pragma once
// The revenue tab's bar chart: a 44-px column of scale values at the left, one bar per point in equal slots, the
// axis labels under them. Bars grow one after the other; tapping a bar with revenue opens its tooltip (tapping it
// again closes it), a point without revenue is a pale stub that cannot be tapped.
#include "modules/reports/revenue/RevenueChartRules.h"

#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace app::reports {

class RevenueBarChart : public QWidget {
    Q_OBJECT
public:
    explicit RevenueBarChart(QWidget *parent = nullptr);

    // New points clear the selection and grow the bars again (`grow` false: they stand at their height at once).
    void setPoints(QList<ChartPoint> points, bool grow = true);
    const QList<ChartPoint> &points() const { return m_points; }
    // 230 or 180 px (chartHeightFor); the widget adds the label row under it.
    void setChartHeight(int height);
    int chartHeight() const { return m_chartHeight; }

    std::optional<int> selected() const { return m_selected; }
    // What a tap on bar `index` does: toggles its selection; ignored for a point without revenue.
    void tapBar(int index);
    void clearSelection();

    QList<double> milestones() const { return m_milestones; }
    // Where bar `index` is drawn once grown (widget coordinates).
    QRectF barRect(int index) const;
    // The tooltip's box, when a bar is selected.
    QRectF tooltipRect() const;
    bool growing() const;

    static constexpr int kAxisWidth = 44; // at least; wider when a milestone's amount needs it
    // The width left of the bars: the widest milestone label stays whole.
    int axisWidth() const;
    static constexpr int kLabelRow = 20;

signals:
    void selectionChanged(std::optional<int> selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int slotAt(qreal x) const;
    double slotWidth() const;
    double grownFraction(int index) const;
    // The tooltip's three centred lines: the label, the compact amount, the order count.
    struct TooltipLine {
        QString text;
        QFont font;
        QRgb color;
    };
    QList<TooltipLine> tooltipLines() const;
    void paintTooltip(QPainter &p) const;

    QList<ChartPoint> m_points;
    QList<double> m_milestones;
    int m_chartHeight = 180;
    std::optional<int> m_selected;
    double m_elapsedMs = 0;
    QVariantAnimation *m_grow = nullptr;
};

} // namespace app::reports
