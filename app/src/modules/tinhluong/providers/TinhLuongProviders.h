#pragma once
// Payroll's shared cells. Every cell that holds a store's data is read again after a store switch; the lists of
// one record (items, disputes) and the configurations are dropped once no screen shows them, so opening a page
// reads them afresh.
//
//   container.watch(this, payrollPeriodsProvider, [this](const AsyncValue<QList<PayrollPeriodModel>> &v) {…});
//   container.invalidate(payrollRecordsProvider(periodId));        // after a generation or a payment
//   container.read(payrollDisputesProvider(recordId));
#include "modules/tinhluong/models/PayrollItemModel.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "modules/tinhluong/repositories/PayrollDisputeRepository.h"
#include "modules/tinhluong/repositories/StaffSalaryConfigRepo.h"
#include "modules/tinhluong/repositories/TinhLuongRepository.h"
#include "platform/state/State.h"

#include <velico/Json.h>

#include <QList>
#include <memory>
#include <optional>

namespace app::tinhluong {

extern const platform::state::Provider<std::shared_ptr<TinhLuongRepository>> tinhLuongRepositoryProvider;
extern const platform::state::Provider<std::shared_ptr<StaffSalaryConfigRepo>> staffSalaryConfigRepoProvider;
extern const platform::state::Provider<std::shared_ptr<PayrollDisputeRepository>> payrollDisputeRepositoryProvider;

// fetchPeriods of the current store.
extern const platform::state::FutureProvider<QList<PayrollPeriodModel>> payrollPeriodsProvider;
// fetchRecords of a period (kept for the run once read; shown while read again).
extern const platform::state::Family<QString, platform::state::FutureProvider<QList<PayrollRecordModel>>>
    payrollRecordsProvider;
// fetchItems of a record.
extern const platform::state::Family<QString, platform::state::FutureProvider<QList<PayrollItemModel>>>
    payrollItemsProvider;
// The record's dispute rows, newest first.
extern const platform::state::Family<QString, platform::state::FutureProvider<QList<Json>>> payrollDisputesProvider;
// StaffSalaryConfigRepo::fetchAll.
extern const platform::state::FutureProvider<QList<StaffSalaryConfig>> staffSalaryConfigsProvider;

// Who looks at payroll: the session's user and store. Cells holding one member's or one store's payroll watch
// it, so they are dropped when either changes (a role change alone keeps them).
struct PayrollViewer {
    QString userId;
    std::optional<QString> storeId;
    bool operator==(const PayrollViewer &) const = default;
};
extern const platform::state::Provider<PayrollViewer> payrollViewerProvider;

// Open disputes of the current store (kept for the run; read again after a store switch).
extern const platform::state::FutureProvider<int> openDisputesCountProvider;
// Open disputes of one record (the period page's cards).
extern const platform::state::Family<QString, platform::state::FutureProvider<int>> _disputeCountProvider;
// The signed-in member's own payslips of the current store (fetchMyPayslips), newest first. A member's dispute
// list is payrollDisputesProvider of the record.
extern const platform::state::FutureProvider<QList<MyPayslipEntry>> myPayslipsProvider;

} // namespace app::tinhluong
