#pragma once
// The report's bar chart: one bar per period, oldest at the left; approved and paid periods in the theme's navy,
// the others light grey; the total above a bar (short form) when above 0 and the short period label under it.
// Bars grow to their height (total ÷ largest, at most 120 px) in 700 ms, slowing at the end.
#include "modules/tinhluong/models/PayrollReport.h"

#include <QWidget>

class QVariantAnimation;

namespace app::tinhluong {

class PayrollBarChart : public QWidget {
    Q_OBJECT
public:
    explicit PayrollBarChart(QWidget *parent = nullptr);
    // `periods` newest first (as the report holds them).
    void setPeriods(const QList<ReportPeriod> &periods);
    // Oldest first, as drawn.
    const QList<ReportPeriod> &bars() const { return m_bars; }
    // A bar's height in pixels once grown.
    double barHeight(int index) const;
    double progress() const { return m_progress; }

    static constexpr int kBarArea = 120;
    static constexpr int kGrowMs = 700;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ReportPeriod> m_bars;
    double m_largest = 1;
    double m_progress = 1;
    QVariantAnimation *m_grow = nullptr;
};

} // namespace app::tinhluong
