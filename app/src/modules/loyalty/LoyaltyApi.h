#pragma once
// What other modules use of loyalty and the customer wallet. The counter and table checkouts check a wallet
// through this API; a sale's points, spend and visits and the wallet payment are written inside the sale's own
// back-end function (complete_counter_sale, checkout_table_session), never by a client call of their own:
//
//   auto repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
//   // before the sale, with the customer as picked (LoyaltyCustomerModel, e.g. from the customers list):
//   const WalletUsage check = walletUsageFor(customer, cartTotal);
//   if (!walletCovers(check)) …                                  // 1 đ or more left: the wallet cannot pay
//   // the wallet itself is paid inside the sale (complete_counter_sale calls wallet_spend; signed-in users cannot
//   // call it on its own); its answer carries the split.
//
// computeWalletUsage(capPercent, expired, bill, bonus, real) is the split itself (pure); the back end's
// wallet_spend applies the same rule on the server's clock. The module links the cash book
// (velico_module(loyalty DEPENDS finance)); a module calling this API links loyalty the same way.
#include "modules/loyalty/data/LoyaltyRepository.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

// The one LoyaltyRepository of the run (also behind the loyalty screen's cells).
extern const platform::state::Provider<std::shared_ptr<LoyaltyRepository>> loyaltyRepositoryProvider;

} // namespace app
