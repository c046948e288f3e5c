#pragma once
// The dashboard's figures as cells (the dashboard, the report screen and both checkouts use them).
//
// dashboardRepositoryProvider: the one DashboardRepository of the run.
// todayStatsProvider: today's DashboardStats of the current store. Read again when the session changes, at local
//   midnight (DashboardRepository::now), when the store's sales change on any device (salesFiguresChangedProvider)
//   and when invalidated (after every sale: ProviderContainer::instance().invalidate(todayStatsProvider)). While it
//   reads again it keeps the last value, except after a store switch. Kept for the run.
// todayVoidStatsProvider: today's void records, every one ("Huỷ Bàn / Huỷ Bill": cancelled tables and bills, voided
//   and reduced dishes); read again whenever todayStatsProvider reads again and when invalidated (after a table
//   cancellation, a forced close, a voided or reduced dish). A failed read is the cell's error (screens keep
//   showing the last count).
#include "core/repositories/DashboardRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

extern const platform::state::Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;
extern const platform::state::StreamProvider<DashboardStats> todayStatsProvider;
extern const platform::state::StreamProvider<VoidStats> todayVoidStatsProvider;

} // namespace app
