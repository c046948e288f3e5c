#pragma once
// The seven cells of recipes and production. Cells of the store's data start again when the current store
// changes; kept cells (repository, selected day, orders of that day) live for the run, the others are dropped
// when nothing watches them.
//
//   c.watch(this, recipesProvider, [this](const AsyncValue<QList<RecipeModel>> &v) { … });
//   c.set(productionSelectedDateProvider, picked);              // the production tab's day
//   c.invalidate(productionOrdersByDateProvider); c.invalidate(productionOrdersProvider);   // after a change
//   auto repo = c.read(khoProRepositoryProvider);               // also used by the checkouts
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "platform/state/State.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <memory>

namespace app {

// The one KhoProRepository, over the product repository of productRepositoryProvider.
extern const platform::state::Provider<std::shared_ptr<KhoProRepository>> khoProRepositoryProvider;
// The run's repository.
std::shared_ptr<KhoProRepository> khoProRepository();
// The store's recipes (fetchRecipes).
extern const platform::state::FutureProvider<QList<RecipeModel>> recipesProvider;
// Sell prices of the products recipes are tied to; waits for recipesProvider, no request when none is tied.
extern const platform::state::FutureProvider<QHash<QString, double>> sellPriceMapProvider;
// All the store's production orders, newest first.
extern const platform::state::FutureProvider<QList<ProductionOrderModel>> productionOrdersProvider;
// The day the production tab shows (now at the first read).
extern const platform::state::StateProvider<QDateTime> productionSelectedDateProvider;
// The orders scheduled on that day.
extern const platform::state::FutureProvider<QList<ProductionOrderModel>> productionOrdersByDateProvider;
// The orders scheduled today (taken when the cell computes).
extern const platform::state::FutureProvider<QList<ProductionOrderModel>> todayProductionOrdersProvider;

} // namespace app
