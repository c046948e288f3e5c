#pragma once
// Shared derived cells: shop name, loyalty rate, all and sellable products, all and active modules.
// Cells that hold a store's data follow the current store (read again after a store switch).
#include "core/models/ProductModel.h"
#include "core/modules/ModuleConfig.h"
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/PinEnabledProvider.h"

#include <QList>

namespace app {

inline const platform::state::FutureProvider<QString> shopNameProvider(
    [](platform::state::Ref ref) -> QCoro::Task<QString> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        co_return co_await repo->shopName();
    },
    {.name = "shopNameProvider"});

inline const platform::state::FutureProvider<double> loyaltyRateProvider(
    [](platform::state::Ref ref) -> QCoro::Task<double> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        co_return co_await repo->loyaltyRate();
    },
    {.name = "loyaltyRateProvider"});

// The store's products that are not hidden (by name, descending), refreshed by the repository's stream.
inline const platform::state::StreamProvider<QList<ProductModel>> allProductsProvider(
    [](platform::state::Ref ref) {
        ref.watch(sessionProvider);
        return ref.read(productRepositoryProvider)->watchAll();
    },
    {.name = "allProductsProvider"});

// Active, available, not an ingredient (category "Nguyên liệu" or type "ingredient").
bool isSellableProduct(const ProductModel &product);
QList<ProductModel> sellableProducts(const QList<ProductModel> &products);

inline const platform::state::Provider<platform::state::AsyncValue<QList<ProductModel>>> posProductsProvider(
    [](platform::state::Ref ref) {
        using V = platform::state::AsyncValue<QList<ProductModel>>;
        const V all = ref.watch(allProductsProvider);
        if (const QList<ProductModel> *list = all.valueOrNull()) {
            if (all.isLoading()) return V::reloading(V::data(sellableProducts(*list)));
            return V::data(sellableProducts(*list));
        }
        if (all.hasError()) return V::error(all.error());
        return V::loading();
    },
    {.name = "posProductsProvider"});

QCoro::Task<QList<ModuleConfig>> readAllModules(std::shared_ptr<ModuleRepository> repo);
QCoro::Task<QList<ModuleConfig>> readActiveModules(std::shared_ptr<ModuleRepository> repo);

inline const platform::state::FutureProvider<QList<ModuleConfig>> allModulesProvider(
    [](platform::state::Ref ref) {
        ref.watch(sessionProvider);
        return readAllModules(ref.read(moduleRepositoryProvider));
    },
    {.name = "allModulesProvider"});

inline const platform::state::FutureProvider<QList<ModuleConfig>> activeModulesProvider(
    [](platform::state::Ref ref) {
        ref.watch(sessionProvider);
        return readActiveModules(ref.read(moduleRepositoryProvider));
    },
    {.name = "activeModulesProvider"});

} // namespace app
