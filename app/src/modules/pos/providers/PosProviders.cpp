/*
 * Defines the counter's providers. The coupon stream and the printing switch are derived from
 * other providers by watching them, so they are worked out again when those change.
 */
#include "modules/pos/providers/PosProviders.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/SharedCells.h"

#include <algorithm>

namespace app {

using platform::state::Provider;
using platform::state::Ref;

const Provider<std::shared_ptr<PosRepository>>
    posRepositoryProvider([](Ref) { return std::make_shared<PosRepository>(); }, {.name = "posRepositoryProvider"});

const platform::state::StreamProvider<QList<CouponModel>> storeCouponsProvider(
    [](Ref ref) {
        // Watching the store, rather than reading it once, moves the stream to the new store's
        // coupons after a switch.
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return ref.watch(posRepositoryProvider)->watchCoupons(store);
    },
    {.name = "storeCouponsProvider", .autoDispose = true});

const Provider<bool> billPrinterModuleActiveProvider(
    [](Ref ref) {
        const auto modules = ref.watch(allModulesProvider);
        const QList<ModuleConfig> *list = modules.valueOrNull();
        // A list alone is not enough: while the modules load or hold an error the answer is false.
        if (!list || modules.isLoading() || modules.hasError()) return false;
        return std::any_of(list->begin(), list->end(),
                           [](const ModuleConfig &m) { return m.id == QLatin1String("bill_printer") && m.isActive; });
    },
    {.name = "billPrinterModuleActiveProvider"});

} // namespace app
