#pragma once
// The table service's shared cells. The zone, table and open-session cells follow the session's store: a store
// switch (or signing out) rebuilds them, and their first value after it is a fresh read of the new store.
// Invalidating a cell ends its loop and reads again at once. All of them end when nothing watches them, except
// kitchenModuleActiveProvider.
#include "modules/ban/repository/BanRepository.h"
#include "platform/state/State.h"

#include <QHash>
#include <QList>
#include <memory>

namespace app::ban {

extern const platform::state::Provider<std::shared_ptr<BanRepository>> banRepositoryProvider;
// The run's repository.
std::shared_ptr<BanRepository> banRepository();

// Active zones without the takeaway zone, polled every 15 s.
extern const platform::state::StreamProvider<QList<BanZoneModel>> banZonesProvider;
// Active tables in natural name order, polled every 12 s. This one and the next keep their lists while they read
// again for the same store (after a write of this device), so the floor is not emptied meanwhile.
extern const platform::state::StreamProvider<QList<BanTableModel>> allBanTablesProvider;
// Table id → open session, polled every 8 s.
extern const platform::state::StreamProvider<QHash<QString, BanSessionModel>> activeSessionsProvider;
// A session's items, oldest first, polled every 5 s.
extern const platform::state::Family<QString, platform::state::StreamProvider<QList<BanSessionItemModel>>>
    sessionItemsProvider;
// A product's active option rows, polled every 30 s while watched.
extern const platform::state::Family<QString, platform::state::StreamProvider<QList<Json>>> productModifiersProvider;
// A product's topping products, read once while watched.
extern const platform::state::Family<QString, platform::state::FutureProvider<QList<Json>>> productToppingLinksProvider;
// Whether the store's active modules list "kitchen" (false while they load or failed).
extern const platform::state::Provider<bool> kitchenModuleActiveProvider;
// Before a send is refused because the kitchen module is off: reads the store's active modules again (it may have
// been switched on elsewhere) and answers whether "kitchen" is among them; false on a failed read or one slower
// than kitchenRecheckMs (5 s; tests shorten it).
QCoro::Task<bool> readKitchenModuleActive();
int &kitchenRecheckMs();

} // namespace app::ban
