/*
 * Wires the payroll repositories to the cells that pages watch for periods, records, items,
 * disputes, salary settings and payslips. Each loader registers its dependencies first, then
 * awaits one repository call. The store id or viewer it watches is not passed to that call; it is
 * watched so that a change of store or user loads the data again. Removing such a watch as unused
 * would leave the previous store's data in the cell.
 */
#include "modules/tinhluong/providers/TinhLuongProviders.h"

#include "core/providers/CurrentStoreProvider.h"

namespace app::tinhluong {

using namespace platform::state;

const Provider<std::shared_ptr<TinhLuongRepository>>
    tinhLuongRepositoryProvider([](Ref) { return std::make_shared<TinhLuongRepository>(); },
                                {.name = "tinhLuongRepositoryProvider"});

const Provider<std::shared_ptr<StaffSalaryConfigRepo>>
    staffSalaryConfigRepoProvider([](Ref) { return std::make_shared<StaffSalaryConfigRepo>(); },
                                  {.name = "staffSalaryConfigRepoProvider"});

const Provider<std::shared_ptr<PayrollDisputeRepository>>
    payrollDisputeRepositoryProvider([](Ref) { return std::make_shared<PayrollDisputeRepository>(); },
                                     {.name = "payrollDisputeRepositoryProvider"});

const FutureProvider<QList<PayrollPeriodModel>> payrollPeriodsProvider(
    [](Ref ref) -> QCoro::Task<QList<PayrollPeriodModel>> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<TinhLuongRepository> repo = ref.watch(tinhLuongRepositoryProvider);
        co_return co_await repo->fetchPeriods();
    },
    {.name = "payrollPeriodsProvider", .autoDispose = true});

// One cell per period id. Unlike the periods, items and dispute lists, it is not marked
// autoDispose.
const Family<QString, FutureProvider<QList<PayrollRecordModel>>> payrollRecordsProvider =
    FutureProvider<QList<PayrollRecordModel>>::family<QString>(
        [](Ref ref, QString periodId) -> QCoro::Task<QList<PayrollRecordModel>> {
            ref.watch(currentStoreIdProvider);
            const std::shared_ptr<TinhLuongRepository> repo = ref.watch(tinhLuongRepositoryProvider);
            co_return co_await repo->fetchRecords(periodId);
        },
        // A period's records (one store's) stay on the page while they are read again after a change.
        {.name = "payrollRecordsProvider", .keepPreviousWhileLoading = true});

// Keyed by record id, not period id, although both are plain strings and the compiler would accept
// either.
const Family<QString, FutureProvider<QList<PayrollItemModel>>> payrollItemsProvider =
    FutureProvider<QList<PayrollItemModel>>::family<QString>(
        [](Ref ref, QString recordId) -> QCoro::Task<QList<PayrollItemModel>> {
            ref.watch(currentStoreIdProvider);
            const std::shared_ptr<TinhLuongRepository> repo = ref.watch(tinhLuongRepositoryProvider);
            co_return co_await repo->fetchItems(recordId);
        },
        {.name = "payrollItemsProvider", .autoDispose = true});

const Family<QString, FutureProvider<QList<Json>>> payrollDisputesProvider =
    FutureProvider<QList<Json>>::family<QString>(
        [](Ref ref, QString recordId) -> QCoro::Task<QList<Json>> {
            ref.watch(currentStoreIdProvider);
            const std::shared_ptr<PayrollDisputeRepository> repo = ref.watch(payrollDisputeRepositoryProvider);
            co_return co_await repo->fetchDisputes(recordId);
        },
        {.name = "payrollDisputesProvider", .autoDispose = true});

const FutureProvider<QList<StaffSalaryConfig>> staffSalaryConfigsProvider(
    [](Ref ref) -> QCoro::Task<QList<StaffSalaryConfig>> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<StaffSalaryConfigRepo> repo = ref.watch(staffSalaryConfigRepoProvider);
        co_return co_await repo->fetchAll();
    },
    {.name = "staffSalaryConfigsProvider", .autoDispose = true});

// Reduces the session to user id and store id, so cells that depend on the person as well as the
// store have one thing to watch and do not depend on the whole session.
const Provider<PayrollViewer> payrollViewerProvider(
    [](Ref ref) {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        // Without a session the viewer is a default one, so watchers get a value and need no null
        // check.
        if (!session) return PayrollViewer{};
        return PayrollViewer{session->userId, session->storeId};
    },
    {.name = "payrollViewerProvider"});

// Counts for the whole store and has no key, while _disputeCountProvider below counts for one
// record. They are separate cells with separate fetches, so after a dispute changes, refreshing
// one does not refresh the other.
const FutureProvider<int> openDisputesCountProvider(
    [](Ref ref) -> QCoro::Task<int> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<PayrollDisputeRepository> repo = ref.watch(payrollDisputeRepositoryProvider);
        co_return co_await repo->countOpenInStore();
    },
    {.name = "openDisputesCountProvider"});

const Family<QString, FutureProvider<int>> _disputeCountProvider = FutureProvider<int>::family<QString>(
    [](Ref ref, QString recordId) -> QCoro::Task<int> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<PayrollDisputeRepository> repo = ref.watch(payrollDisputeRepositoryProvider);
        co_return co_await repo->countOpenForRecord(recordId);
    },
    {.name = "_disputeCountProvider", .autoDispose = true});

// Watches the viewer rather than the store id, because the payslips belong to a person: another
// user signing in to the same store must cause a new fetch.
const FutureProvider<QList<MyPayslipEntry>> myPayslipsProvider(
    [](Ref ref) -> QCoro::Task<QList<MyPayslipEntry>> {
        ref.watch(payrollViewerProvider);
        const std::shared_ptr<TinhLuongRepository> repo = ref.watch(tinhLuongRepositoryProvider);
        co_return co_await repo->fetchMyPayslips();
    },
    {.name = "myPayslipsProvider"});

} // namespace app::tinhluong
