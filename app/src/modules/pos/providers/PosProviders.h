#pragma once
// The counter's cells: its repository (also what the table checkout lists vouchers with) and the printing
// module's switch that the checkout's reprint button follows. The cart is cartProvider (cart/CartNotifier.h).
#include "modules/pos/data/PosRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

extern const platform::state::Provider<std::shared_ptr<PosRepository>> posRepositoryProvider;

// The current store's vouchers, newest first, following every device's changes (the voucher screen's list);
// invalidating it reads them again.
extern const platform::state::StreamProvider<QList<CouponModel>> storeCouponsProvider;

// True once the store's module list has arrived and lists "bill_printer" as active; false while it loads or
// after a failed read.
extern const platform::state::Provider<bool> billPrinterModuleActiveProvider;

} // namespace app
