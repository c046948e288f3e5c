#pragma once
// The revenue tab's blocks below the chart, built from the figures it holds: the total banner, the summary
// (four cards and the three split sections), the daily sales table and the empty chart.
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/revenue/RevenueFigures.h"

#include <QWidget>

namespace app::reports {

// "Tổng doanh thu tuần này" / "… tháng này", the compact revenue, orders and the average per order.
QWidget *totalBanner(ReportPeriod period, const RevenueFigures &figures, QWidget *parent);
// Cards in 4 columns when wide, else 2; the payment, cashier and waiter sections side by side when `sectionsInRow`
// (the page is wide enough to hold the three), else one under the other.
QWidget *revenueSummary(const RevenueFigures &figures, bool wide, bool sectionsInRow, QWidget *parent);
// "Tổng hợp bán hàng theo ngày": one line per day, scrolling sideways.
QWidget *dailySalesTable(const QList<DayFigure> &days, QWidget *parent);
// A 140-px card: "Chưa có giao dịch hôm nay" for today, else "Chưa có doanh thu kỳ này".
QWidget *emptyChart(ReportPeriod period, QWidget *parent);
// A share as a percentage with one decimal (halves away from zero): "37.5%"; 0 when the whole is not above 0.
QString shareText(double part, double whole);

} // namespace app::reports
