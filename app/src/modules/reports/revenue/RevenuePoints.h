#pragma once
// What the revenue tab makes of the dashboard figures: its figures and its chart points.
#include "core/repositories/DashboardRepository.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/revenue/RevenueChartRules.h"
#include "modules/reports/revenue/RevenueFigures.h"

namespace app::reports {

RevenueFigures figuresFrom(const DashboardStats &stats, const QList<DailyRevenue> &days);
// Hours 0 up to `currentHour`, labelled "9h".
QList<ChartPoint> hourPoints(const QList<HourlyRevenue> &hours, int currentHour);
// One point per day: the short weekday for a week ("Th 2" … "CN"), "dd/M" for a month.
QList<ChartPoint> dayPoints(const QList<DailyRevenue> &days, ReportPeriod period);
// "Th 2" … "Th 7", "CN" (Vietnamese short weekdays).
QString shortWeekday(const QDate &date);

} // namespace app::reports
