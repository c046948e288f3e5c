#pragma once
// The report tabs' reads of the current store for a period (bounds sent as UTC instants). Each answers none when
// no store is chosen (nothing is asked); failures are not caught, so a tab shows them instead of empty figures.
//
//   auto repo = ProviderContainer::instance().read(reportsRepositoryProvider);
//   std::optional<StockReport> stock = co_await repo->stockReceived(range);
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/rules/Attendance.h"
#include "modules/reports/rules/StockReport.h"
#include "modules/reports/rules/VoidAudit.h"
#include "modules/reports/rules/VoucherReport.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/state/State.h"

#include <memory>
#include <optional>

namespace app {

class ReportsRepository : public platform::backend::RepositoryBase {
public:
    // Goods-received notes of the period, any status (report_stock_received).
    QCoro::Task<std::optional<StockReport>> stockReceived(ReportRange range) const;
    // void_audit_logs of the period, newest first, every page.
    QCoro::Task<std::optional<QList<VoidLogRow>>> voidLogs(ReportRange range) const;
    // Members, the attendance point and the shifts clocked in during the period, summed with open shifts up to
    // `now`.
    QCoro::Task<std::optional<AttendanceSummary>> attendance(ReportRange range, QDateTime now) const;
    // Orders with a voucher tag and a discount, grouped by code (report_voucher_orders).
    QCoro::Task<std::optional<VoucherReport>> vouchers(ReportRange range) const;
};

extern const platform::state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;

} // namespace app
