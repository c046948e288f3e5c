/*
 * Turns a period and the current store into the figures of the stock, void, attendance and voucher
 * reports. Stock and vouchers each call one server function with the arguments built by
 * periodArgs, while voids and attendance query tables with the same window, start included and end
 * excluded. The JSON that comes back is handed to the rule and model functions, which do the
 * summing and grouping. The class adds no fields, so calls share nothing but the provider's
 * instance.
 */
#include "modules/reports/data/ReportsRepository.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/StoreCalls.h"

namespace app {

using platform::state::ProviderContainer;

const platform::state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<ReportsRepository>(); }, {.name = "reportsRepositoryProvider"});

namespace {

// The keys are the parameter names the server functions receive, so they have to change together
// with those functions.
Json periodArgs(const QString &store, const ReportRange &range) {
    return Json{{"p_store_id", store.toStdString()},
                {"p_from", range.startIso().toStdString()},
                {"p_to", range.endIso().toStdString()}};
}

} // namespace

// The range is taken by value: a coroutine keeps its own copy across each co_await, where a
// reference could outlive the caller's object.
QCoro::Task<std::optional<StockReport>> ReportsRepository::stockReceived(ReportRange range) const {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return std::nullopt;
    const Json args = periodArgs(*store, range);
    const Json answer = co_await rows::callFunction(QStringLiteral("report_stock_received"), args);
    co_return StockReport::fromJson(answer);
}

QCoro::Task<std::optional<QList<VoidLogRow>>> ReportsRepository::voidLogs(ReportRange range) const {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return std::nullopt;
    auto query = sb().from(QStringLiteral("void_audit_logs"));
    // A row stamped exactly at the end instant is left to the next period, so adjacent periods
    // never count it twice.
    query.select()
        .eq(QStringLiteral("store_id"), store->toStdString())
        .gte(QStringLiteral("created_at"), range.startIso().toStdString())
        .lt(QStringLiteral("created_at"), range.endIso().toStdString())
        .order(QStringLiteral("created_at"));
    // Rows can share a created_at; the id gives them a fixed order, so that reading page by page
    // neither skips nor repeats one.
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await query.executeAll(tiebreak);
    QList<VoidLogRow> logs;
    logs.reserve(rows.size());
    for (const Json &row : rows) logs << VoidLogRow::fromJson(row);
    co_return logs;
}

QCoro::Task<std::optional<AttendanceSummary>> ReportsRepository::attendance(ReportRange range, QDateTime now) const {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return std::nullopt;
    auto settings = ProviderContainer::instance().read(settingsRepositoryProvider);
    AttendancePlace place;
    place.latitude = co_await settings->attendanceLat();
    place.longitude = co_await settings->attendanceLng();
    // 200 is the radius handed over as the fallback for a store without this setting.
    place.radius = co_await settings->getDouble(QStringLiteral("attendance_radius"), 200);

    // Members are read without a period filter, so someone with no shift in the range still
    // reaches the summary.
    auto members = sb().from(QStringLiteral("store_members"));
    members.select(QStringLiteral("id,user_id,role,user_accounts(display_name)"))
        .eq(QStringLiteral("store_id"), store->toStdString());
    const QStringList memberKey{QStringLiteral("id")};
    const QList<Json> memberRows = co_await members.executeAll(memberKey);

    auto shifts = sb().from(QStringLiteral("staff_shifts"));
    // Only the clock-in decides: a shift begun before the range is left out even if it ended
    // inside, and one begun inside is kept whole.
    shifts.select()
        .eq(QStringLiteral("store_id"), store->toStdString())
        .gte(QStringLiteral("clock_in"), range.startIso().toStdString())
        .lt(QStringLiteral("clock_in"), range.endIso().toStdString());
    const QStringList shiftKey{QStringLiteral("id")};
    const QList<Json> shiftRows = co_await shifts.executeAll(shiftKey);

    QList<AttendanceShift> records;
    records.reserve(shiftRows.size());
    for (const Json &row : shiftRows) records << AttendanceShift::fromJson(row);
    co_return summariseAttendance(staffInfoFromRows(memberRows), records, place, now);
}

QCoro::Task<std::optional<VoucherReport>> ReportsRepository::vouchers(ReportRange range) const {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return std::nullopt;
    const Json args = periodArgs(*store, range);
    const Json answer = co_await rows::callFunction(QStringLiteral("report_voucher_orders"), args);
    QList<Json> orders;
    // An answer that is not an array leaves the list empty and still yields a report, unlike the
    // nullopt for no store.
    if (answer.is_array())
        for (const Json &o : answer) orders << o;
    co_return groupVoucherOrders(orders);
}

} // namespace app
