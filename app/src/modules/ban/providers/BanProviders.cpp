/*
 * Declares the reactive cells through which the table service's data reaches its watchers, all fed
 * by one shared repository cell. Cells about the whole floor watch the current store and hand it
 * to the repository's streams, so a change of store runs them again; cells about one session or
 * product are families keyed by its id. The table and open-session cells keep their old lists
 * while reading again, and a remembered store tells them when those lists must go. Kitchen
 * availability is derived from the active modules, with a separate function for a fresh answer.
 */
#include "modules/ban/providers/BanProviders.h"

#include "platform/state/ProviderContainer.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/SharedCells.h"
#include "platform/async/Timeout.h"

namespace app::ban {

using platform::state::FutureProvider;
using platform::state::Provider;
using platform::state::Ref;
using platform::state::StreamProvider;

const Provider<std::shared_ptr<BanRepository>>
    banRepositoryProvider([](Ref) { return std::make_shared<BanRepository>(); }, {.name = "banRepositoryProvider"});

// Reads the same cell the providers watch, so code outside a provider shares their repository
// instance.
std::shared_ptr<BanRepository> banRepository() {
    return platform::state::ProviderContainer::instance().read(banRepositoryProvider);
}

const StreamProvider<QList<BanZoneModel>> banZonesProvider(
    [](Ref ref) {
        // Watching, not reading, the store is what makes this cell run again when the store
        // changes.
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return ref.watch(banRepositoryProvider)->watchZonesOf(store);
    },
    {.name = "banZonesProvider", .autoDispose = true});

namespace {

// The store a cell's last run was about, one per container.
struct LastStore {
    // Tells a first run apart from a run without a store, since `store` is empty in both cases.
    bool seen = false;
    std::optional<QString> store;
};

// Each cell needs its own memo: with a shared one, the first cell to run after a switch would
// record the new store, and the second would see no change and keep the old store's list.
const Provider<std::shared_ptr<LastStore>> tablesStore([](Ref) { return std::make_shared<LastStore>(); },
                                                       {.name = "allBanTablesStore"});
const Provider<std::shared_ptr<LastStore>> sessionsStore([](Ref) { return std::make_shared<LastStore>(); },
                                                         {.name = "activeSessionsStore"});

// The current store. A cell that keeps its value while it reads again (the floor and its panel stay as they are,
// in place, until the new lists come) starts a run about another store without the last one's.
std::optional<QString> followStore(const Ref &ref, const Provider<std::shared_ptr<LastStore>> &memoCell) {
    const std::optional<QString> store = ref.watch(currentStoreIdProvider);
    // Read without watching: the memo is bookkeeping and should not be a reason for the cell to
    // run again.
    const std::shared_ptr<LastStore> memo = ref.read(memoCell);
    // From store A to B the old list is dropped; a rerun for A again keeps it. The comparison has
    // to come before the memo is overwritten below, or no change would ever be seen.
    if (memo->seen && memo->store != store) ref.dropPreviousValue();
    memo->seen = true;
    memo->store = store;
    return store;
}

} // namespace

const StreamProvider<QList<BanTableModel>> allBanTablesProvider(
    [](Ref ref) {
        // Must run before the stream is made, so that a switched store starts loading without the
        // previous tables.
        const std::optional<QString> store = followStore(ref, tablesStore);
        return ref.watch(banRepositoryProvider)->watchAllTablesOf(store);
    },
    {.name = "allBanTablesProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

const StreamProvider<QHash<QString, BanSessionModel>> activeSessionsProvider(
    [](Ref ref) {
        const std::optional<QString> store = followStore(ref, sessionsStore);
        return ref.watch(banRepositoryProvider)->watchActiveSessionsOf(store);
    },
    {.name = "activeSessionsProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

// Keyed by session id, so each session watched has its own stream that ends on its own; the store
// plays no part here.
const platform::state::Family<QString, StreamProvider<QList<BanSessionItemModel>>> sessionItemsProvider =
    StreamProvider<QList<BanSessionItemModel>>::family<QString>(
        [](Ref ref, QString sessionId) { return ref.watch(banRepositoryProvider)->watchSessionItems(sessionId); },
        {.name = "sessionItemsProvider", .autoDispose = true});

const platform::state::Family<QString, StreamProvider<QList<Json>>> productModifiersProvider =
    StreamProvider<QList<Json>>::family<QString>(
        [](Ref ref, QString productId) { return ref.watch(banRepositoryProvider)->watchProductModifiers(productId); },
        {.name = "productModifiersProvider", .autoDispose = true});

// A future rather than a stream: the links are fetched once per run and not polled.
const platform::state::Family<QString, FutureProvider<QList<Json>>> productToppingLinksProvider =
    FutureProvider<QList<Json>>::family<QString>(
        [](Ref ref, QString productId) { return ref.watch(banRepositoryProvider)->getProductToppings(productId); },
        {.name = "productToppingLinksProvider", .autoDispose = true});

namespace {
bool listsKitchen(const QList<ModuleConfig> &list) {
    return std::any_of(list.begin(), list.end(), [](const ModuleConfig &m) { return m.id == QLatin1String("kitchen"); });
}
} // namespace

const Provider<bool> kitchenModuleActiveProvider(
    [](Ref ref) {
        const auto modules = ref.watch(activeModulesProvider);
        // Only a first load counts as off; while modules reload with an earlier value at hand,
        // that value goes on answering.
        if (modules.isLoading() && !modules.hasValue()) return false;
        const QList<ModuleConfig> *list = modules.valueOrNull();
        // An error answers false even if an older list is still held.
        if (!list || modules.hasError()) return false;
        return listsKitchen(*list);
    },
    {.name = "kitchenModuleActiveProvider"});

// Returns a reference to one static value, so assigning to the result changes the wait for later
// calls.
int &kitchenRecheckMs() {
    static int ms = 5000;
    return ms;
}

QCoro::Task<bool> readKitchenModuleActive() {
    const int waitMs = kitchenRecheckMs();
    auto &container = platform::state::ProviderContainer::instance();
    // Without this the future could answer from the list already held, and a module switched on
    // elsewhere would be missed. Cells watching the modules are affected by the new read too.
    container.invalidate(activeModulesProvider);
    try {
        const std::optional<QList<ModuleConfig>> list =
            co_await platform::withTimeout(container.future(activeModulesProvider), waitMs);
        co_return list && listsKitchen(*list);
    } catch (...) {
        // A failed read and a time-out end alike as "not active", so callers get an answer and no
        // exception from the awaited read.
        co_return false;
    }
}

} // namespace app::ban
