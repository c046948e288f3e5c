#pragma once
// The payroll report's reads: the store's twelve latest periods with their totals and the cash book's income in
// the newest one, and one period's staff by net pay. Failed reads print "[TinhLuong] <read> error: …" and throw,
// except the income, which counts 0 when it cannot be read.
//
//   PayrollReportData report = co_await repo.fetchReport();
//   QList<ReportStaff> staff = co_await repo.fetchStaff(report.periods.first().id);
#include "modules/tinhluong/models/PayrollReport.h"
#include "platform/backend/RepositoryBase.h"

namespace app::tinhluong {

class PayrollReportRepository : public platform::backend::RepositoryBase {
public:
    // Empty without a store or periods. Periods by start date, newest first; a period's total is its records'
    // net pay, or its stored total when it has none. The income runs from local midnight of the newest
    // period's first day to local midnight after its last day, sent as UTC instants.
    QCoro::Task<PayrollReportData> fetchReport();
    // The period's records, highest net pay first.
    QCoro::Task<QList<ReportStaff>> fetchStaff(QString periodId);
    // The store's income recorded in [start, end) (local moments); any failure counts 0.
    QCoro::Task<qint64> revenueBetween(QString storeId, QDateTime start, QDateTime end);
};

} // namespace app::tinhluong
