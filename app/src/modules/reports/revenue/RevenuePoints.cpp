/*
 * Turns the repository's answers into plain values for the screen and the printout. figuresFrom()
 * copies totals and lists, while hourPoints() and dayPoints() make labelled chart points. The
 * order of the input is kept, and nothing is sorted or summed here.
 */
#include "modules/reports/revenue/RevenuePoints.h"

namespace app::reports {

RevenueFigures figuresFrom(const DashboardStats &stats, const QList<DailyRevenue> &days) {
    RevenueFigures f;
    f.revenue = stats.revenue;
    f.orderCount = stats.orderCount;
    f.avgPerOrder = stats.avgPerOrder;
    f.uniqueCustomers = stats.uniqueCustomers;
    f.cash = stats.cash;
    f.transfer = stats.transfer;
    f.card = stats.card;
    f.wallet = stats.wallet;
    for (const auto &[name, revenue] : stats.revenueByCashier) {
        CashierFigure c{name, revenue, std::nullopt};
        // Joined by name: a cashier without a match keeps nullopt, and if a name occurs twice in
        // the details the later entry wins.
        for (const auto &[detailName, detail] : stats.cashierDetails)
            if (detailName == name) c.split = CashierSplit{detail.cash, detail.transfer, detail.card, detail.wallet};
        f.cashiers << c;
    }
    for (const auto &[name, count] : stats.ordersByWaiter) f.waiters << WaiterFigure{name, count};
    for (const DailyRevenue &d : days)
        f.days << DayFigure{d.date.date(), d.orderCount, d.revenue, d.cash, d.nonCash, d.discount, d.wallet};
    return f;
}

// The current hour is included: with currentHour 9 the entries for 0 to 9 pass and 10 to 23 are
// dropped, so hours still to come get no bar.
QList<ChartPoint> hourPoints(const QList<HourlyRevenue> &hours, int currentHour) {
    QList<ChartPoint> out;
    for (const HourlyRevenue &h : hours)
        if (h.hour <= currentHour)
            out << ChartPoint{QString::number(h.hour) + QStringLiteral("h"), h.orderCount, h.revenue};
    return out;
}

QString shortWeekday(const QDate &date) {
    static const char *const names[] = {"Th 2", "Th 3", "Th 4", "Th 5", "Th 6", "Th 7", "CN"};
    // Qt counts Monday as 1 and Sunday as 7, so Sunday reads names[6], "CN". An invalid date gives
    // 0 and so an empty label.
    const int dow = date.dayOfWeek();
    return dow >= 1 && dow <= 7 ? QString::fromLatin1(names[dow - 1]) : QString();
}

QList<ChartPoint> dayPoints(const QList<DailyRevenue> &days, ReportPeriod period) {
    QList<ChartPoint> out;
    for (const DailyRevenue &d : days) {
        const QDate date = d.date.date();
        const QString label = period == ReportPeriod::week ? shortWeekday(date) : date.toString(QStringLiteral("dd/M"));
        out << ChartPoint{label, d.orderCount, d.revenue};
    }
    return out;
}

} // namespace app::reports
