#pragma once
// The store's sales figures for the dashboard and the reports. Only reads; the back end sums (migration 0170:
// dashboard_sales_stats, dashboard_sales_buckets, dashboard_void_stats, dashboard_top_products,
// dashboard_categories_sold; the wallet as a method of its own, 0175), so no period is cut at the server's row
// limit.
//
//   auto repo = ProviderContainer::instance().read(dashboardRepositoryProvider);   // core/providers/DashboardProviders.h
//   DashboardStats today = co_await repo->getTodayStats();
//   DashboardStats month = co_await repo->getStatsForRange(startMs, endMs);        // [start, end), epoch ms
//   QList<DailyRevenue> days = co_await repo->getDailyRevenue(startMs, endMs);     // one entry per whole day
//   QList<HourlyRevenue> hours = co_await repo->getHourlyRevenue(day);             // always 24
//
// Every call reads the current store itself. Without a store: zeros, empty lists, 24 zero hours, no request.
// A failed read reaches the caller (also for the voids).
#include "platform/async/Stream.h"

#include <velico/Json.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct CashierDetail {
    double cash = 0;
    double transfer = 0;
    double card = 0;
    double total = 0;
    double wallet = 0;
    bool operator==(const CashierDetail &) const = default;
};

// The figures of a set of completed orders. The lists keep each label once, in the order of its first sale.
struct DashboardStats {
    double revenue = 0;
    int orderCount = 0;
    int uniqueCustomers = 0;
    double avgPerOrder = 0; // revenue / orderCount, 0 without orders
    double cash = 0;        // "cash" or no method
    double transfer = 0;    // any method other than "cash", "card" and "wallet"
    double card = 0;        // "card"
    double wallet = 0;      // "wallet": paid from a customer's wallet (no money came in with the sale)
    QList<QPair<QString, double>> revenueByCashier;
    QList<QPair<QString, int>> ordersByWaiter;
    QList<QPair<QString, CashierDetail>> cashierDetails;

    bool operator==(const DashboardStats &) const = default;
    // From the answer of dashboard_sales_stats.
    static DashboardStats fromMap(const Json &map);
};

struct TopProduct {
    QString name;
    double quantity = 0;
    double revenue = 0;
    bool operator==(const TopProduct &) const = default;
};

struct DailyRevenue {
    QDateTime date; // local midnight of the day
    double revenue = 0;
    int orderCount = 0;
    double cash = 0;    // "cash" or no method
    double nonCash = 0; // card and transfer: what reached the bank
    double discount = 0;
    double wallet = 0;  // "wallet"
    bool operator==(const DailyRevenue &) const = default;
};

struct HourlyRevenue {
    int hour = 0; // local hour 0–23
    double revenue = 0;
    int orderCount = 0;
    bool operator==(const HourlyRevenue &) const = default;
};

// Today's voids: the sum of their amounts and their number.
struct VoidStats {
    double amount = 0;
    int count = 0;
    bool operator==(const VoidStats &) const = default;
};

// Period bounds in local time, sent as UTC instants.
namespace dashboard {

struct DayBounds {
    QDateTime start; // local midnight of the day
    QDateTime end;   // local midnight of the next day
};

// The local day `day`, and the local day of `localNow`.
DayBounds dayBounds(const QDate &day);
DayBounds todayBounds(const QDateTime &localNow);
// An instant as the back end takes it: "2025-03-06T17:00:00.000Z".
QString isoBound(const QDateTime &instant);
QString isoBound(qint64 epochMs);
// The starts of the whole local days in [startMs, endMs) plus the end of the last one: n + 1 bounds for n whole
// days of end − start (a part-day dropped; none when shorter than a day). Day i is the start's local date + i.
QList<QDateTime> dailyBounds(qint64 startMs, qint64 endMs);
// The 25 local hour starts of `day` (hour 0 … hour 23, then the next midnight).
QList<QDateTime> hourBounds(const QDate &day);

} // namespace dashboard

class DashboardRepository {
public:
    QCoro::Task<DashboardStats> getTodayStats();
    QCoro::Task<DashboardStats> getStatsForRange(qint64 startMs, qint64 endMs);
    QCoro::Task<DashboardStats> _getStatsForRange(QString startIso, QString endIso);
    QCoro::Task<VoidStats> getTodayVoidStats();
    // At most 20, highest revenue first (then by name); with a category, only products of it.
    QCoro::Task<QList<TopProduct>> getTopProductsForRange(QString startIso, QString endIso,
                                                          std::optional<QString> category);
    QCoro::Task<QList<TopProduct>> getTopProductsForRangeCompat(qint64 startMs, qint64 endMs,
                                                                std::optional<QString> category);
    // Distinct non-empty categories of the products sold, in character-code order.
    QCoro::Task<QStringList> getProductCategoriesSold(qint64 startMs, qint64 endMs);
    QCoro::Task<QList<DailyRevenue>> getDailyRevenue(qint64 startMs, qint64 endMs);
    QCoro::Task<QList<HourlyRevenue>> getHourlyRevenue(QDateTime day);
    // Delivers getHourlyRevenue(day) once, then ends.
    platform::Stream<QList<HourlyRevenue>> watchHourlyRevenue(QDateTime day);

    // The local time that decides "today" (tests move it; nullptr: the system clock).
    static QDateTime now();
    static void setClockForTests(std::function<QDateTime()> clock);
};

} // namespace app
