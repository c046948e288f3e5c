#pragma once
// The loyalty screen's cells. Each follows the session's current store (currentStoreIdProvider): a store switch
// reads the new store and shows nothing of the previous one. The figures are read again whenever the customers
// list changes (any customer's points, spend, visits or wallet, a customer added or hidden); the packages only
// when refreshed (invalidate).
#include "modules/loyalty/LoyaltyApi.h"

#include <QList>

namespace app {

extern const platform::state::StreamProvider<QList<LoyaltyCustomerModel>> _allCustomersProvider;
extern const platform::state::StreamProvider<QList<LoyaltyRewardModel>> _rewardsProvider;
extern const platform::state::FutureProvider<LoyaltyStats> _loyaltyStatsProvider;
extern const platform::state::FutureProvider<QList<TopupPackageModel>> _packagesProvider;

} // namespace app
