/*
 * Builds the stock cells on one shared repository. The stream cells get it through storeRepo,
 * which ties them to the current store, while the summary and the supplier list watch the store
 * themselves and run a coroutine for one result. After a local write, stockChangedHere restarts
 * the stock lists, and the summary follows through its watch on allStockProvider.
 */
#include "modules/kho/providers/KhoProviders.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/SharedCells.h"

namespace app {

using namespace platform::state;

namespace {

using Items = QList<StockItem>;
using Movements = QList<StockMovementModel>;

// The shared pointer is taken by value, so the coroutine keeps the repository alive while it
// waits.
QCoro::Task<KhoStats> computeStats(std::shared_ptr<KhoRepository> repo) { co_return co_await repo->getStats(); }

QCoro::Task<QList<SupplierModel>> loadSuppliers(std::shared_ptr<KhoRepository> repo) {
    co_return co_await repo->fetchSuppliers();
}

// The repository for a cell of the current store: the cell starts again when the store changes.
std::shared_ptr<KhoRepository> storeRepo(Ref &ref) {
    // Watched for the restart only; the id itself is not used here.
    ref.watch(currentStoreIdProvider);
    return ref.watch(khoRepositoryProvider);
}

} // namespace

const Provider<std::shared_ptr<KhoRepository>>
    khoRepositoryProvider([](Ref ref) { return std::make_shared<KhoRepository>(ref.watch(productRepositoryProvider)); },
                          {.name = "khoRepositoryProvider"});

const StreamProvider<Items> allStockProvider([](Ref ref) { return storeRepo(ref)->watchAllStock(); },
                                             {.name = "allStockProvider"});

const StreamProvider<Items> lowStockKhoProvider([](Ref ref) { return storeRepo(ref)->watchLowStock(); },
                                                {.name = "lowStockKhoProvider"});

const StreamProvider<Items> outOfStockProvider([](Ref ref) { return storeRepo(ref)->watchOutOfStock(); },
                                               {.name = "outOfStockProvider"});

const FutureProvider<KhoStats> khoStatsProvider(
    [](Ref ref) {
        // The delivered list is ignored; the watch only makes the summary run again after each
        // delivery.
        ref.watch(allStockProvider);
        ref.watch(currentStoreIdProvider);
        // Read rather than watched: the two watches above decide when the summary is computed
        // again.
        return computeStats(ref.read(khoRepositoryProvider));
    },
    {.name = "khoStatsProvider"});

const Family<QString, StreamProvider<Movements>> productMovementsProvider = StreamProvider<Movements>::family<QString>(
    [](Ref ref, QString productId) { return storeRepo(ref)->watchMovements(productId); },
    {.name = "productMovementsProvider"});

const StreamProvider<Movements> recentMovementsProvider([](Ref ref) { return storeRepo(ref)->watchRecentMovements(); },
                                                        {.name = "recentMovementsProvider"});

const StreamProvider<QList<PurchaseOrderModel>>
    purchaseOrdersProvider([](Ref ref) { return storeRepo(ref)->watchPurchaseOrders(); },
                           {.name = "purchaseOrdersProvider"});

const FutureProvider<QList<SupplierModel>> suppliersProvider(
    [](Ref ref) {
        // The only trigger for a new read while the cell is alive; stockChangedHere does not touch
        // suppliers.
        ref.watch(currentStoreIdProvider);
        return loadSuppliers(ref.read(khoRepositoryProvider));
    },
    {.name = "suppliersProvider", .autoDispose = true});

// The movement and note cells are not restarted here and go on with their own streams.
void stockChangedHere() {
    ProviderContainer &c = ProviderContainer::instance();
    c.invalidate(allStockProvider); // the summary watches it and reads again too
    c.invalidate(lowStockKhoProvider);
    c.invalidate(outOfStockProvider);
    c.invalidate(allProductsProvider);
}

} // namespace app
