/*
 * Puts the payroll report together from separate reads that are joined in memory by period id.
 * fetchReport reads the periods, sums the net pay of their records, then asks revenueBetween for
 * the income of the newest one. The order of the first query carries meaning: the first period is
 * the newest and the second is the one it is compared with. A failed income read leaves the rest
 * of the report usable, while failures of the period and record reads are passed on.
 */
#include "modules/tinhluong/repositories/PayrollReportRepository.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/tinhluong/models/PayrollRowReading.h"
#include "modules/tinhluong/repositories/PayrollCalls.h"
#include "modules/tinhluong/rules/ReportRules.h"

#include <QDebug>
#include <QHash>
#include <cmath>

namespace app::tinhluong {

using platform::backend::OrderOptions;

namespace {

OrderOptions newestFirst() {
    OrderOptions o;
    o.ascending = false;
    o.nullsFirst = false;
    return o;
}

} // namespace

QCoro::Task<PayrollReportData> PayrollReportRepository::fetchReport() {
    PayrollReportData report;
    try {
        const std::optional<QString> store = co_await currentPayrollStore();
        if (!store) co_return report;
        auto periodsQuery = sb().from(QStringLiteral("payroll_periods"));
        // The second order settles periods that start on the same day: the one created later comes
        // first and so counts as the newest.
        periodsQuery.select(QStringLiteral("id,name,status,total_amount,from_date,to_date"))
            .eq(QStringLiteral("store_id"), textJson(*store))
            .order(QStringLiteral("from_date"), newestFirst())
            .order(QStringLiteral("created_at"), newestFirst())
            .limit(12);
        const Json periodRows = co_await periodsQuery.execute();
        // This return also protects the code after the try: past it, report.periods holds at least
        // one entry, which first() needs.
        if (!periodRows.is_array() || periodRows.empty()) co_return report;

        Json ids = Json::array();
        for (const Json &row : periodRows) {
            const RowReader r(row, "payroll_periods");
            ReportPeriod p;
            p.id = r.requiredText("id");
            p.name = r.text("name", QString());
            p.status = r.text("status", QStringLiteral("draft"));
            p.fromDate = anyText(row, "from_date").value_or(QString());
            p.toDate = anyText(row, "to_date").value_or(QString());
            // The stored total is a fallback; the loop over the sums replaces it for a period that
            // has records.
            p.total = moneyColumn(row, r, "total_amount");
            report.periods << p;
            ids.push_back(textJson(p.id));
        }

        auto netQuery = sb().from(QStringLiteral("payroll_records"));
        netQuery.select(QStringLiteral("id,period_id,net_pay")).in(QStringLiteral("period_id"), ids);
        const QList<Json> netRows = co_await rows::readAll(netQuery);
        // Per period id, the number of records and the sum of their net pay; a new slot starts at
        // {0, 0}. Records of 5000000 and 4500000 give {2, 9500000}.
        QHash<QString, std::pair<int, qint64>> sums;
        for (const Json &row : netRows) {
            const RowReader r(row, "payroll_records");
            auto &slot = sums[r.requiredText("period_id")];
            slot.first += 1;
            slot.second += moneyColumn(row, r, "net_pay");
        }
        for (ReportPeriod &p : report.periods) {
            const auto found = sums.constFind(p.id);
            // A period without records keeps its stored total. One whose records add up to 0 is
            // found here and shows 0 instead.
            if (found == sums.constEnd()) continue;
            p.staffCount = found->first;
            p.total = found->second;
        }
    } catch (...) {
        printFailure("fetchReport", std::current_exception());
        throw;
    }
    const ReportPeriod &newest = report.periods.first();
    if (const std::optional<LocalDayWindow> window = LocalDayWindow::of(newest.fromDate, newest.toDate)) {
        const std::optional<QString> store = co_await currentPayrollStore();
        if (store) report.revenue = co_await revenueBetween(*store, window->start, window->end);
    }
    // Taken after the sums are filled in, so both totals compared come from the same rule. With a
    // single period the field keeps its default.
    if (report.periods.size() >= 2) report.previousTotal = report.periods.at(1).total;
    co_return report;
}

// The end is exclusive, so income recorded at exactly that midnight belongs to the next day. For 1
// to 31 January at UTC+7, the bounds sent are 31 December 17:00 and 31 January 17:00 UTC.
QCoro::Task<qint64> PayrollReportRepository::revenueBetween(QString storeId, QDateTime start, QDateTime end) {
    try {
        auto query = sb().from(QStringLiteral("finance_records"));
        query.select(QStringLiteral("id,amount"))
            .eq(QStringLiteral("store_id"), textJson(storeId))
            .eq(QStringLiteral("type"), Json("income"))
            .gte(QStringLiteral("recorded_at"), textJson(rows::isoUtc(start)))
            .lt(QStringLiteral("recorded_at"), textJson(rows::isoUtc(end)));
        const QList<Json> rowsRead = co_await rows::readAll(query);
        // Fractions are kept while adding and rounded once at the end: three amounts of 0.4 give
        // 1, where rounding each row would give 0.
        double sum = 0;
        for (const Json &row : rowsRead) sum += RowReader(row, "finance_records").number("amount", 0);
        co_return qint64(std::llround(sum));
    } catch (...) {
        printFailure("revenueBetween", std::current_exception());
    }
    // Reached only after a caught failure, because the try block returns on success.
    co_return 0;
}

QCoro::Task<QList<ReportStaff>> PayrollReportRepository::fetchStaff(QString periodId) {
    try {
        auto query = sb().from(QStringLiteral("payroll_records"));
        query.select(QStringLiteral("id,staff_name,role,salary_mode,total_seconds,net_pay"))
            .eq(QStringLiteral("period_id"), textJson(periodId))
            .order(QStringLiteral("net_pay"), newestFirst());
        const QList<Json> rowsRead = co_await rows::readAll(query);
        QList<ReportStaff> staff;
        for (const Json &row : rowsRead) staff << ReportStaff::fromMap(row);
        co_return staff;
    } catch (...) {
        printFailure("fetchStaff", std::current_exception());
        throw;
    }
}

} // namespace app::tinhluong
