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

extern const platform::state::FutureProvider<QString> shopNameProvider;

extern const platform::state::FutureProvider<double> loyaltyRateProvider;

// The store's products that are not hidden (by name, descending), refreshed by the repository's stream.
extern const platform::state::StreamProvider<QList<ProductModel>> allProductsProvider;

// Active, available, not an ingredient (category "Nguyên liệu" or type "ingredient").
bool isSellableProduct(const ProductModel &product);
QList<ProductModel> sellableProducts(const QList<ProductModel> &products);

extern const platform::state::Provider<platform::state::AsyncValue<QList<ProductModel>>> posProductsProvider;

QCoro::Task<QList<ModuleConfig>> readAllModules(std::shared_ptr<ModuleRepository> repo);
QCoro::Task<QList<ModuleConfig>> readActiveModules(std::shared_ptr<ModuleRepository> repo);

extern const platform::state::FutureProvider<QList<ModuleConfig>> allModulesProvider;

extern const platform::state::FutureProvider<QList<ModuleConfig>> activeModulesProvider;

} // namespace app
