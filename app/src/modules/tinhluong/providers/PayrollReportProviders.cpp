/*
 * Creates the report repository and the cells that load the report and one period's staff through
 * it. Both loaders watch payrollViewerProvider without using its value: the watch alone ties the
 * loaded data to the session's user and store. The watches come before the co_await, so the
 * dependencies are set before the fetch begins.
 */
#include "modules/tinhluong/providers/PayrollReportProviders.h"

#include "modules/tinhluong/providers/TinhLuongProviders.h"

namespace app::tinhluong {

using namespace platform::state;

const Provider<std::shared_ptr<PayrollReportRepository>>
    payrollReportRepositoryProvider([](Ref) { return std::make_shared<PayrollReportRepository>(); },
                                    {.name = "payrollReportRepositoryProvider"});

const FutureProvider<PayrollReportData> _reportProv(
    [](Ref ref) -> QCoro::Task<PayrollReportData> {
        ref.watch(payrollViewerProvider);
        const std::shared_ptr<PayrollReportRepository> repo = ref.watch(payrollReportRepositoryProvider);
        co_return co_await repo->fetchReport();
    },
    {.name = "_reportProv"});

// Keyed by period id, so periods load separately.
const Family<QString, FutureProvider<QList<ReportStaff>>> _staffProv =
    FutureProvider<QList<ReportStaff>>::family<QString>(
        [](Ref ref, QString periodId) -> QCoro::Task<QList<ReportStaff>> {
            ref.watch(payrollViewerProvider);
            const std::shared_ptr<PayrollReportRepository> repo = ref.watch(payrollReportRepositoryProvider);
            co_return co_await repo->fetchStaff(periodId);
        },
        {.name = "_staffProv"});

} // namespace app::tinhluong
