/*
 * Turns periods of local time into UTC bounds, has the back end sum the sales between them, and
 * maps the JSON answers to plain structs. The readers share one path: find the current store,
 * build the bounds, call the function through readPeriod or readBuckets (top products call it
 * directly), then pick out members with realOf, intOf and textOf. Those helpers are lenient, so a
 * missing or mistyped member becomes zero or empty text instead of an error. The repository has no
 * fields; the one shared state is the replaceable clock behind now().
 */
#include "core/repositories/DashboardRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"

#include <QTimeZone>
#include <algorithm>

namespace app {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Returns a reference so that setClockForTests can assign to the one static function; while it is
// empty, now() uses the system clock.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> fn;
    return fn;
}

// A number sent as text counts as 0 too: "12" in quotes is not converted.
double realOf(const Json &map, const char *key) {
    if (!map.is_object()) return 0;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number()) return 0;
    return it->get<double>();
}

// Goes through double and drops the fraction, so 3.9 gives 3.
int intOf(const Json &map, const char *key) { return static_cast<int>(realOf(map, key)); }

QString textOf(const Json &map, const char *key) { return rows::textMember(map, key).value_or(QString()); }

// Returns a reference to its argument or to the static empty array. The argument must therefore be
// a named value that outlives the result; a temporary would leave the reference dangling.
const Json &arrayOr(const Json &value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

Json isoArray(const QList<QDateTime> &bounds) {
    Json list = Json::array();
    for (const QDateTime &b : bounds) list.push_back(rows::text(dashboard::isoBound(b)));
    return list;
}

// One bucket per interval of `bounds` (the answer of dashboard_sales_buckets).
QCoro::Task<Json> readBuckets(QString store, QList<QDateTime> bounds) {
    Json args = {{"p_store_id", rows::text(store)}, {"p_bounds", isoArray(bounds)}};
    const Json answer = co_await rows::callFunctionIn(store, QStringLiteral("dashboard_sales_buckets"), std::move(args));
    co_return answer;
}

// For the functions that take just a store and a from/to pair. The strings are taken by value
// because the coroutine still needs them after it suspends.
QCoro::Task<Json> readPeriod(QString store, QString function, QString startIso, QString endIso) {
    Json args = {{"p_store_id", rows::text(store)}, {"p_from", rows::text(startIso)}, {"p_to", rows::text(endIso)}};
    const Json answer = co_await rows::callFunctionIn(store, function, std::move(args));
    co_return answer;
}

// The base that getHourlyRevenue fills in: hours the answer does not cover, or all of them without
// a store, stay at zero.
QList<HourlyRevenue> zeroHours() {
    QList<HourlyRevenue> hours;
    for (int h = 0; h < 24; ++h) hours.append(HourlyRevenue{h, 0, 0});
    return hours;
}

} // namespace

// ---- models

DashboardStats DashboardStats::fromMap(const Json &map) {
    DashboardStats s;
    s.revenue = realOf(map, "revenue");
    s.orderCount = intOf(map, "orderCount");
    s.uniqueCustomers = intOf(map, "uniqueCustomers");
    // Worked out here, not read from the answer: 300000 over 4 orders gives 75000. The test avoids
    // dividing by zero.
    s.avgPerOrder = s.orderCount > 0 ? s.revenue / s.orderCount : 0;
    s.cash = realOf(map, "cash");
    s.transfer = realOf(map, "transfer");
    s.card = realOf(map, "card");
    s.wallet = realOf(map, "wallet");
    if (map.is_object()) {
        // Kept in named copies because arrayOr refers back to what it is given.
        const Json cashiers = map.value("cashiers", Json());
        const Json waiters = map.value("waiters", Json());
        for (const Json &c : arrayOr(cashiers)) {
            const QString label = textOf(c, "label");
            // The order follows the fields of CashierDetail, where total comes before wallet;
            // swapping two of them would still compile.
            const CashierDetail d{realOf(c, "cash"), realOf(c, "transfer"), realOf(c, "card"), realOf(c, "total"),
                                  realOf(c, "wallet")};
            s.revenueByCashier.append({label, d.total});
            s.cashierDetails.append({label, d});
        }
        for (const Json &w : arrayOr(waiters))
            s.ordersByWaiter.append({textOf(w, "label"), intOf(w, "count")});
    }
    return s;
}

// ---- bounds

namespace dashboard {

DayBounds dayBounds(const QDate &day) {
    // The end is built from the next date, not by adding 24 hours, so a day with a clock change
    // still runs from midnight to midnight.
    return {QDateTime(day, QTime(0, 0), Qt::LocalTime), QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime)};
}

// Converted to local time before the date is taken: 18:00 UTC on 5 March is already 6 March at
// UTC+7.
DayBounds todayBounds(const QDateTime &localNow) { return dayBounds(localNow.toLocalTime().date()); }

QString isoBound(const QDateTime &instant) { return rows::isoUtc(instant); }

QString isoBound(qint64 epochMs) { return isoBound(QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())); }

QList<QDateTime> dailyBounds(qint64 startMs, qint64 endMs) {
    QList<QDateTime> bounds;
    // Also catches an end before the start, whose difference is negative.
    if (endMs - startMs < kDayMs) return bounds;
    const qint64 days = (endMs - startMs) / kDayMs;
    const QDate first = QDateTime::fromMSecsSinceEpoch(startMs).toLocalTime().date();
    // Runs to `days` inclusive for the closing bound: 60 hours from 6 March 00:00 hold 2 whole
    // days and give the midnights of 6, 7 and 8 March. The first bound is the midnight of the
    // start's date, so it can lie before startMs.
    for (qint64 i = 0; i <= days; ++i) bounds.append(QDateTime(first.addDays(i), QTime(0, 0), Qt::LocalTime));
    return bounds;
}

QList<QDateTime> hourBounds(const QDate &day) {
    QList<QDateTime> bounds;
    for (int h = 0; h < 24; ++h) bounds.append(QDateTime(day, QTime(h, 0), Qt::LocalTime));
    bounds.append(QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime));
    return bounds;
}

} // namespace dashboard

// ---- clock

QDateTime DashboardRepository::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

// The clock applies to the whole process and stays until it is set again.
void DashboardRepository::setClockForTests(std::function<QDateTime()> fn) { clock() = std::move(fn); }

// ---- figures

QCoro::Task<DashboardStats> DashboardRepository::getTodayStats() {
    // The day is fixed before the first wait, so a call begun just before midnight reports the day
    // it began in.
    const dashboard::DayBounds today = dashboard::todayBounds(now());
    const DashboardStats stats =
        co_await _getStatsForRange(dashboard::isoBound(today.start), dashboard::isoBound(today.end));
    co_return stats;
}

QCoro::Task<DashboardStats> DashboardRepository::getStatsForRange(qint64 startMs, qint64 endMs) {
    const DashboardStats stats = co_await _getStatsForRange(dashboard::isoBound(startMs), dashboard::isoBound(endMs));
    co_return stats;
}

// The shared end of getTodayStats and getStatsForRange; it expects bounds already in isoBound's
// form.
QCoro::Task<DashboardStats> DashboardRepository::_getStatsForRange(QString startIso, QString endIso) {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return DashboardStats{};
    const Json answer = co_await readPeriod(*store, QStringLiteral("dashboard_sales_stats"), startIso, endIso);
    co_return DashboardStats::fromMap(answer);
}

QCoro::Task<VoidStats> DashboardRepository::getTodayVoidStats() {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return VoidStats{};
    const dashboard::DayBounds today = dashboard::todayBounds(now());
    const Json answer = co_await readPeriod(*store, QStringLiteral("dashboard_void_stats"),
                                            dashboard::isoBound(today.start), dashboard::isoBound(today.end));
    co_return VoidStats{realOf(answer, "amount"), intOf(answer, "count")};
}

QCoro::Task<QList<TopProduct>> DashboardRepository::getTopProductsForRange(QString startIso, QString endIso,
                                                                           std::optional<QString> category) {
    QList<TopProduct> top;
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return top;
    // Built here because this function takes a fourth argument; without a category it is sent as
    // null.
    Json args = {{"p_store_id", rows::text(*store)},
                 {"p_from", rows::text(startIso)},
                 {"p_to", rows::text(endIso)},
                 {"p_category", rows::textOrNull(category)}};
    const Json answer =
        co_await rows::callFunctionIn(*store, QStringLiteral("dashboard_top_products"), std::move(args));
    // The answer's order is kept; ranking and the limit on the number of products are left to the
    // back end.
    for (const Json &p : arrayOr(answer))
        top.append(TopProduct{textOf(p, "name"), realOf(p, "quantity"), realOf(p, "revenue")});
    co_return top;
}

QCoro::Task<QList<TopProduct>> DashboardRepository::getTopProductsForRangeCompat(qint64 startMs, qint64 endMs,
                                                                                 std::optional<QString> category) {
    const QList<TopProduct> top =
        co_await getTopProductsForRange(dashboard::isoBound(startMs), dashboard::isoBound(endMs), category);
    co_return top;
}

QCoro::Task<QStringList> DashboardRepository::getProductCategoriesSold(qint64 startMs, qint64 endMs) {
    QStringList categories;
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return categories;
    const Json answer = co_await readPeriod(*store, QStringLiteral("dashboard_categories_sold"),
                                            dashboard::isoBound(startMs), dashboard::isoBound(endMs));
    for (const Json &c : arrayOr(answer))
        if (c.is_string()) categories.append(QString::fromStdString(c.get<std::string>()));
    co_return categories;
}

QCoro::Task<QList<DailyRevenue>> DashboardRepository::getDailyRevenue(qint64 startMs, qint64 endMs) {
    QList<DailyRevenue> days;
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return days;
    const QList<QDateTime> starts = dashboard::dailyBounds(startMs, endMs);
    if (starts.isEmpty()) co_return days;
    // Orders count from the period's start, and up to its end at the latest.
    QList<QDateTime> bounds = starts;
    // From 6 March 10:00 to 8 March 16:00 is 54 hours, so 2 days with starts at the midnights of
    // 6, 7 and 8 March. The first bound moves to 10:00, and the buckets run from there to 7 March
    // 00:00 and on to 8 March 00:00.
    bounds.first() = std::max(bounds.first(), QDateTime::fromMSecsSinceEpoch(startMs));
    // Matters when a clock change makes a local day longer than 24 hours, as the last midnight can
    // then fall after endMs.
    bounds.last() = std::min(bounds.last(), QDateTime::fromMSecsSinceEpoch(endMs));
    const Json answer = co_await readBuckets(*store, bounds);
    const Json &buckets = arrayOr(answer);
    // The last start only closes the final day, so n + 1 starts give n entries.
    for (int i = 0; i + 1 < starts.size(); ++i) {
        // A bucket absent from the answer is read as an empty object, so its day still appears,
        // with zeros.
        const Json b = i < int(buckets.size()) ? buckets[size_t(i)] : Json::object();
        // The date comes from `starts`, not `bounds`, so the first day keeps its midnight even
        // when counting began later.
        days.append(DailyRevenue{starts[i], realOf(b, "revenue"), intOf(b, "count"), realOf(b, "cash"),
                                 realOf(b, "nonCash"), realOf(b, "discount"), realOf(b, "wallet")});
    }
    co_return days;
}

QCoro::Task<QList<HourlyRevenue>> DashboardRepository::getHourlyRevenue(QDateTime day) {
    QList<HourlyRevenue> hours = zeroHours();
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return hours;
    const Json answer = co_await readBuckets(*store, dashboard::hourBounds(day.toLocalTime().date()));
    const Json &buckets = arrayOr(answer);
    // Bucket h belongs to hour h, since hourBounds starts at midnight. Both limits are needed: a
    // short answer leaves the later hours at zero and a long one cannot write past the 24.
    for (int h = 0; h < 24 && h < int(buckets.size()); ++h) {
        hours[h].revenue = realOf(buckets[size_t(h)], "revenue");
        hours[h].orderCount = intOf(buckets[size_t(h)], "count");
    }
    co_return hours;
}

namespace {

// Holds the repository through the shared pointer in its own frame, as the caller lets go of it
// before the request is answered.
QCoro::Task<> deliverHours(std::shared_ptr<DashboardRepository> repo, QDateTime day,
                           platform::StreamSink<QList<HourlyRevenue>> sink) {
    try {
        const QList<HourlyRevenue> hours = co_await repo->getHourlyRevenue(day);
        // The listener may have left during the request.
        if (sink.isCancelled()) co_return;
        sink.add(hours);
        sink.close();
    } catch (...) {
        if (!sink.isCancelled()) sink.addError(std::current_exception());
    }
}

} // namespace

platform::Stream<QList<HourlyRevenue>> DashboardRepository::watchHourlyRevenue(QDateTime day) {
    return platform::Stream<QList<HourlyRevenue>>([day](platform::StreamSink<QList<HourlyRevenue>> sink) {
        // A fresh repository does as well as this one, because it has no fields and the clock is
        // static; the stream thus does not depend on the lifetime of the object it was asked from.
        deliverHours(std::make_shared<DashboardRepository>(), day, sink);
    });
}

} // namespace app
