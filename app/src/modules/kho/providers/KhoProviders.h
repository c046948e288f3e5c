#pragma once
// The stock cells. Kept for the run once first read (except suppliersProvider), and started again for the new
// store when the current store changes (sign-in, sign-out, a store switch), so nothing of the previous store
// stays on view.
//
//   c.watch(this, allStockProvider, [this](const AsyncValue<QList<StockItem>> &v) { … });
//   auto repo = c.read(khoRepositoryProvider);                          // writes
//   stockChangedHere();                                              // after a write that moved stock
//   c.watch(this, productMovementsProvider(item.id), …);               // one product's history
#include "modules/kho/repository/KhoRepository.h"
#include "platform/state/State.h"

#include <QList>
#include <memory>

namespace app {

// The one KhoRepository, over the product repository of productRepositoryProvider.
extern const platform::state::Provider<std::shared_ptr<KhoRepository>> khoRepositoryProvider;

// The store's products as stock items, low-stock items and out-of-stock items (each its own 15-s read).
extern const platform::state::StreamProvider<QList<StockItem>> allStockProvider;
extern const platform::state::StreamProvider<QList<StockItem>> lowStockKhoProvider;
extern const platform::state::StreamProvider<QList<StockItem>> outOfStockProvider;
// The summary; computed again whenever allStockProvider delivers, and when invalidated.
extern const platform::state::FutureProvider<KhoStats> khoStatsProvider;
// One product's movements (kept per product once opened), and the store's 50 newest.
extern const platform::state::Family<QString, platform::state::StreamProvider<QList<StockMovementModel>>>
    productMovementsProvider;
extern const platform::state::StreamProvider<QList<StockMovementModel>> recentMovementsProvider;
// The store's goods-received notes with their lines, newest first.
extern const platform::state::StreamProvider<QList<PurchaseOrderModel>> purchaseOrdersProvider;
// The store's suppliers (Z→A) for the pickers and the supplier list; dropped when nobody watches it.
extern const platform::state::FutureProvider<QList<SupplierModel>> suppliersProvider;

// After this device changed stock (a quick receipt, an adjustment, a goods-received note or its cancellation):
// the stock lists, the summary and the sales screens' products read again at once rather than at their next
// poll. Other devices follow at their own poll.
void stockChangedHere();

} // namespace app
