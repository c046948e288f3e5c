/*
 * Defines the cells through which screens read recipes, sell prices and production orders. Cells
 * holding store data obtain their repository through storeRepo, which also ties them to the
 * current store. Their builders are plain lambdas that register what they watch and then hand over
 * to a coroutine that loads the data. Those coroutines take their arguments by value, since they
 * go on running after the builder has returned.
 */
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "platform/state/ProviderContainer.h"
#include "modules/kho_chuyen_nghiep/rules/KhoProClock.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

namespace app {

using namespace platform::state;

namespace {

using Orders = QList<ProductionOrderModel>;

// The repository for a cell of the current store's data: the cell starts again when the store changes.
std::shared_ptr<KhoProRepository> storeRepo(Ref &ref) {
    // The id itself is not used; watching it is what makes the calling cell start again. The
    // repository looks up the store on its own.
    ref.watch(currentStoreIdProvider);
    return ref.read(khoProRepositoryProvider);
}

QCoro::Task<QList<RecipeModel>> loadRecipes(std::shared_ptr<KhoProRepository> repo) {
    co_return co_await repo->fetchRecipes();
}

QCoro::Task<QHash<QString, double>> loadSellPrices(Ref ref, std::shared_ptr<KhoProRepository> repo) {
    // Waits for the recipes cell instead of fetching them a second time; a failure there fails
    // this cell too.
    const QList<RecipeModel> recipes = co_await ref.container().future(recipesProvider);
    QStringList ids;
    for (const RecipeModel &r : recipes)
        if (r.posProductId && !r.posProductId->isEmpty() && !ids.contains(*r.posProductId)) ids << *r.posProductId;
    co_return co_await repo->fetchSellPriceMap(ids);
}

QCoro::Task<Orders> loadOrders(std::shared_ptr<KhoProRepository> repo, std::optional<QDateTime> date) {
    co_return co_await repo->fetchProductionOrders(date);
}

} // namespace

const Provider<std::shared_ptr<KhoProRepository>> khoProRepositoryProvider(
    [](Ref ref) { return std::make_shared<KhoProRepository>(ref.watch(productRepositoryProvider)); },
    {.name = "khoProRepositoryProvider"});

// Reads from the same container as the cells, for callers that have no Ref.
std::shared_ptr<KhoProRepository> khoProRepository() {
    return platform::state::ProviderContainer::instance().read(khoProRepositoryProvider);
}

const FutureProvider<QList<RecipeModel>> recipesProvider([](Ref ref) { return loadRecipes(storeRepo(ref)); },
                                                         {.name = "recipesProvider", .autoDispose = true});

const FutureProvider<QHash<QString, double>> sellPriceMapProvider(
    [](Ref ref) {
        // Ties the prices to the recipes, so a reload of the recipes reloads the prices.
        ref.watch(recipesProvider);
        return loadSellPrices(ref, storeRepo(ref));
    },
    {.name = "sellPriceMapProvider", .autoDispose = true});

const FutureProvider<Orders> productionOrdersProvider([](Ref ref) { return loadOrders(storeRepo(ref), std::nullopt); },
                                                      {.name = "productionOrdersProvider", .autoDispose = true});

const StateProvider<QDateTime> productionSelectedDateProvider([](Ref) { return khopro::KhoProClock::now(); },
                                                              {.name = "productionSelectedDateProvider"});

const FutureProvider<Orders> productionOrdersByDateProvider(
    [](Ref ref) {
        // Picking another day restarts this cell with that day as the filter.
        const QDateTime day = ref.watch(productionSelectedDateProvider);
        return loadOrders(storeRepo(ref), day);
    },
    {.name = "productionOrdersByDateProvider"});

const FutureProvider<Orders>
    todayProductionOrdersProvider([](Ref ref) { return loadOrders(storeRepo(ref), khopro::KhoProClock::now()); },
                                  {.name = "todayProductionOrdersProvider", .autoDispose = true});

} // namespace app
