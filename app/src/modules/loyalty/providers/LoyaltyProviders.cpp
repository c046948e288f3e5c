/*
 * Connects the loyalty repository to the screen's state: two live streams and two single reads,
 * each made for the store id its builder watches. A builder runs again when something it watches
 * changes, so the choice between watch() and read() decides what triggers a new query. The streams
 * watch the repository, the single reads only read it.
 */
#include "modules/loyalty/providers/LoyaltyProviders.h"

#include "core/providers/CurrentStoreProvider.h"

namespace app {

using platform::state::Ref;

const platform::state::Provider<std::shared_ptr<LoyaltyRepository>>
    loyaltyRepositoryProvider([](Ref) { return std::make_shared<LoyaltyRepository>(); },
                              {.name = "loyaltyRepositoryProvider"});

const platform::state::StreamProvider<QList<LoyaltyCustomerModel>> _allCustomersProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return ref.watch(loyaltyRepositoryProvider)->watchCustomers(store);
    },
    {.name = "_allCustomersProvider"});

const platform::state::StreamProvider<QList<LoyaltyRewardModel>> _rewardsProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return ref.watch(loyaltyRepositoryProvider)->watchRewards(store);
    },
    {.name = "_rewardsProvider"});

namespace {

// A free coroutine taking its parameters by value: its frame owns the repository pointer and the
// store id until the answer arrives, after the builder has returned.
QCoro::Task<LoyaltyStats> readStats(std::shared_ptr<LoyaltyRepository> repo, std::optional<QString> store) {
    co_return co_await repo->getStats(store);
}

QCoro::Task<QList<TopupPackageModel>> readPackages(std::shared_ptr<LoyaltyRepository> repo,
                                                   std::optional<QString> store) {
    co_return co_await repo->getPackages(store);
}

} // namespace

const platform::state::FutureProvider<LoyaltyStats> _loyaltyStatsProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        // The value is dropped. The call only makes this cell depend on the customers stream,
        // since getStats() answers once and reports no later change.
        ref.watch(_allCustomersProvider);
        return readStats(ref.read(loyaltyRepositoryProvider), store);
    },
    {.name = "_loyaltyStatsProvider"});

const platform::state::FutureProvider<QList<TopupPackageModel>> _packagesProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return readPackages(ref.read(loyaltyRepositoryProvider), store);
    },
    {.name = "_packagesProvider"});

} // namespace app
