#pragma once
// The payroll report's cells. Both stay in memory while the session's user and store stay the same (also when
// the report is closed and opened again) and are dropped when either changes; the report's refresh re-reads
// `_reportProv` only.
//
//   container.watch(this, _reportProv, [this](const AsyncValue<PayrollReportData> &) { render(); });
//   container.read(_staffProv(periodId));
#include "modules/tinhluong/models/PayrollReport.h"
#include "modules/tinhluong/repositories/PayrollReportRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app::tinhluong {

extern const platform::state::Provider<std::shared_ptr<PayrollReportRepository>> payrollReportRepositoryProvider;
// PayrollReportRepository::fetchReport of the current store.
extern const platform::state::FutureProvider<PayrollReportData> _reportProv;
// One period's staff, highest net pay first.
extern const platform::state::Family<QString, platform::state::FutureProvider<QList<ReportStaff>>> _staffProv;

} // namespace app::tinhluong
