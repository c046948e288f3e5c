#pragma once
// The checklists' shared cells. All but opsRepositoryProvider are released once nothing watches them; cells
// that hold a store's data start again after a store switch.
//
//   container.watch(this, opsMyTemplatesProvider, [this](const AsyncValue<QList<OpsTaskTemplateModel>> &v) {…});
//   auto mine = co_await container.future(opsMyTemplatesProvider);       // the member's templates now
//   co_await repo->ensureMyLogsToday(mine); container.invalidate(opsMyLogsProvider);
//   container.read(opsReportProvider(std::optional<QString>("2025-03-01")));   // std::nullopt: today
//
// The day and the current shift (opsPeriodProvider) are renewed at local midnight and at every start or end of
// a store shift: opsMyTemplatesProvider follows both; the day's log cells follow the day (opsTodayProvider), so
// a page left open overnight shows and makes the new day's logs.
#include "core/models/ShiftConfig.h"
#include "modules/ops/repositories/OpsRepository.h"
#include "modules/ops/rules/OpsSchedule.h"
#include "platform/state/State.h"

#include <QList>
#include <memory>
#include <optional>

namespace app::ops {

extern const platform::state::Provider<std::shared_ptr<OpsRepository>> opsRepositoryProvider;
// The run's repository.
std::shared_ptr<OpsRepository> opsRepository();

// The store's active templates (watchTemplates).
extern const platform::state::StreamProvider<QList<OpsTaskTemplateModel>> opsTemplatesProvider;
// The store's roles, names descending (getStoreRoles); read again when the store's roles change
// (permsVersionProvider).
extern const platform::state::FutureProvider<QList<OpsRoleModel>> opsStoreRolesProvider;
// The report of a day ("yyyy-MM-dd"; none: today), read once per cell.
extern const platform::state::Family<std::optional<QString>, platform::state::FutureProvider<OpsReportData>>
    opsReportProvider;
// The session store's shift configurations (ShiftConfigService::getShifts); empty without a store.
extern const platform::state::FutureProvider<QList<ShiftConfig>> opsShiftConfigsProvider;

// The day and current shift now; a new value at local midnight and when a store shift starts or ends.
extern const platform::state::Provider<OpsPeriod> opsPeriodProvider;
// Today's local date; a new value at local midnight.
extern const platform::state::Provider<QDate> opsTodayProvider;

// The signed-in member's logs of today; loading without a session.
extern const platform::state::StreamProvider<QList<OpsDailyLogModel>> opsMyLogsProvider;
// The templates that are the signed-in member's now (templatesForMember); one empty list without a session.
// A failed read of the roles, shifts or templates is the cell's error.
extern const platform::state::StreamProvider<QList<OpsTaskTemplateModel>> opsMyTemplatesProvider;
// Every log of today in the store (the manager's live view).
extern const platform::state::StreamProvider<QList<OpsDailyLogModel>> opsLiveTodayLogsProvider;

} // namespace app::ops
