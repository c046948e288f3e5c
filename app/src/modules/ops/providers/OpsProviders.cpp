/*
 * Wires the checklist data into cells that rerun when something they watch changes. The current
 * store drives the reads of templates, roles, shifts and reports; the shifts and the clock give
 * the period, and the period gives the day that the log cells use. opsMyTemplatesProvider joins
 * shifts, roles, templates, session and period into the member's own list. The period cell keeps
 * itself current with a timer that invalidates it.
 */
#include "modules/ops/providers/OpsProviders.h"

#include "platform/state/ProviderContainer.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/services/staff/ShiftConfigService.h"
#include "modules/ops/rules/OpsAssignment.h"
#include "modules/ops/rules/OpsClock.h"

#include <QTimer>
#include <algorithm>

namespace app::ops {

using namespace platform::state;
using Templates = QList<OpsTaskTemplateModel>;
using Logs = QList<OpsDailyLogModel>;

namespace {

// The longest wait before the period is checked again: a guard against a computer that slept through a change
// or a moved system clock (the wait is shorter when a midnight or shift change comes sooner).
constexpr qint64 recheckMs = 60000;

// Runs the cell again after `ms` (at most the recheck wait); the timer goes with this run of the cell.
void renewAfter(const Ref &ref, qint64 ms) {
    // The precise type matters because a coarse Qt timer may be off by up to 5 percent, about 3
    // seconds in a minute. The clamp turns a change already past into an immediate rerun and keeps
    // the value within int: a change 15 minutes away, 900000 ms, waits 60000 ms and is then
    // measured again.
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [ref] { ref.invalidateSelf(); });
    timer->start(int(std::clamp<qint64>(ms, 0, recheckMs)));
    // Invalidating the cell from the timeout can dispose this run while the timer is still
    // emitting, so it is deleted later and not on the spot.
    ref.onDispose([timer] {
        timer->stop();
        timer->deleteLater();
    });
}

template <typename T>
platform::Stream<T> pending() {
    // It neither delivers nor closes, so a cell returning it stays in loading until something it
    // watches makes it run again.
    return platform::Stream<T>([](platform::StreamSink<T>) {});
}

template <typename T>
platform::Stream<T> failed(std::exception_ptr error) {
    return platform::Stream<T>([error](platform::StreamSink<T> sink) {
        sink.addError(error);
        sink.close();
    });
}

} // namespace

const Provider<std::shared_ptr<OpsRepository>> opsRepositoryProvider(
    [](Ref) { return std::make_shared<OpsRepository>(); }, {.name = "opsRepositoryProvider"});

// For code that has no Ref to watch with; it reads the same cell, so both ways share one
// repository.
std::shared_ptr<OpsRepository> opsRepository() {
    return platform::state::ProviderContainer::instance().read(opsRepositoryProvider);
}

const StreamProvider<Templates> opsTemplatesProvider(
    [](Ref ref) {
        // The value is unused on purpose: the repository looks the store up itself, and the watch
        // is there to restart the stream after a store switch.
        ref.watch(currentStoreIdProvider);
        return ref.watch(opsRepositoryProvider)->watchTemplates();
    },
    {.name = "opsTemplatesProvider", .autoDispose = true});

const FutureProvider<QList<OpsRoleModel>> opsStoreRolesProvider(
    [](Ref ref) -> QCoro::Task<QList<OpsRoleModel>> {
        ref.watch(currentStoreIdProvider);
        // A role made, renamed or removed on another device (the shell's store watch bumps the version).
        ref.watch(permsVersionProvider);
        // The local shared_ptr keeps the repository alive while the read is suspended.
        const std::shared_ptr<OpsRepository> repo = ref.watch(opsRepositoryProvider);
        co_return co_await repo->getStoreRoles();
    },
    {.name = "opsStoreRolesProvider", .autoDispose = true});

const Family<std::optional<QString>, FutureProvider<OpsReportData>> opsReportProvider =
    FutureProvider<OpsReportData>::family<std::optional<QString>>(
        [](Ref ref, std::optional<QString> date) -> QCoro::Task<OpsReportData> {
            ref.watch(currentStoreIdProvider);
            const std::shared_ptr<OpsRepository> repo = ref.watch(opsRepositoryProvider);
            co_return co_await repo->getReport(date);
        },
        {.name = "opsReportProvider", .autoDispose = true});

const FutureProvider<QList<ShiftConfig>> opsShiftConfigsProvider(
    [](Ref ref) -> QCoro::Task<QList<ShiftConfig>> {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        if (!store || store->isEmpty()) co_return QList<ShiftConfig>{};
        co_return co_await ShiftConfigService::getShifts(*store);
    },
    {.name = "opsShiftConfigsProvider", .autoDispose = true});

const Provider<OpsPeriod> opsPeriodProvider(
    [](Ref ref) {
        const AsyncValue<QList<ShiftConfig>> shifts = ref.watch(opsShiftConfigsProvider);
        // While the shifts are loading or have failed, the period is made without shifts, so the
        // day is available at once; the watch reruns the cell when they arrive.
        const QList<ShiftConfig> known = shifts.valueOr({});
        // One reading of the clock serves both the wait and the period. With two readings, a
        // change falling between them could be left out of both.
        const QDateTime now = OpsClock::now();
        renewAfter(ref, now.msecsTo(nextScheduleChange(now, known)));
        return OpsPeriod::at(now, known);
    },
    {.name = "opsPeriodProvider", .autoDispose = true});

// Separates the date from the shift, so the log cells depend on the day alone.
const Provider<QDate> opsTodayProvider([](Ref ref) { return ref.watch(opsPeriodProvider).day; },
                                       {.name = "opsTodayProvider", .autoDispose = true});

const StreamProvider<Logs> opsMyLogsProvider(
    [](Ref ref) {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        if (!session) return pending<Logs>();
        const QDate day = ref.watch(opsTodayProvider);
        return ref.watch(opsRepositoryProvider)->watchMyLogs(session->userId, day);
    },
    {.name = "opsMyLogsProvider", .autoDispose = true});

const StreamProvider<Templates> opsMyTemplatesProvider(
    [](Ref ref) {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        if (!session) return platform::Stream<Templates>::single({});
        // All sources are watched before any is tested. Returning early between them would leave
        // the later ones unwatched in this run.
        const AsyncValue<QList<ShiftConfig>> shifts = ref.watch(opsShiftConfigsProvider);
        const AsyncValue<QList<OpsRoleModel>> roles = ref.watch(opsStoreRolesProvider);
        const AsyncValue<Templates> templates = ref.watch(opsTemplatesProvider);
        const OpsPeriod period = ref.watch(opsPeriodProvider);
        // Errors are tested before missing values, so one failed read shows as an error even while
        // another is loading. If several failed, the first in the order shifts, roles, templates
        // is reported.
        for (const std::exception_ptr &error : {shifts.error(), roles.error(), templates.error()})
            if (error) return failed<Templates>(error);
        if (!shifts.hasValue() || !roles.hasValue() || !templates.hasValue()) return pending<Templates>();
        // The moment comes from the period and not from a new clock reading, so the chosen
        // templates agree with the shift shown.
        return platform::Stream<Templates>::single(
            templatesForMember(templates.value(), *session, roles.value(), shifts.value(), period.moment));
    },
    {.name = "opsMyTemplatesProvider", .autoDispose = true});

const StreamProvider<Logs> opsLiveTodayLogsProvider(
    [](Ref ref) {
        ref.watch(currentStoreIdProvider);
        const QDate day = ref.watch(opsTodayProvider);
        return ref.watch(opsRepositoryProvider)->watchDayLogs(day);
    },
    {.name = "opsLiveTodayLogsProvider", .autoDispose = true});

} // namespace app::ops
