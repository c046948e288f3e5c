/*
 * Builds the cells that several screens share on top of the settings, product and module
 * repositories. Each cell watches the store id or the session only to be rebuilt when it changes,
 * and takes its repository with a plain read. The product list for selling has no source of its
 * own: it filters whatever allProductsProvider currently holds.
 */
#include "core/providers/SharedCells.h"

#include "core/utils/NameText.h"

namespace app {

// A missing category is compared as empty text, so the type still decides: an active, available
// product without a category is refused if its type is "ingredient".
bool isSellableProduct(const ProductModel &p) {
    return p.isActive && p.isAvailable && !sameName(p.category.value_or(QString()), QStringLiteral("Nguyên liệu")) &&
           p.productType != QStringLiteral("ingredient");
}

// Keeps the order of the input, so a list sorted by name stays sorted.
QList<ProductModel> sellableProducts(const QList<ProductModel> &products) {
    QList<ProductModel> out;
    for (const ProductModel &p : products)
        if (isSellableProduct(p)) out << p;
    return out;
}

QCoro::Task<QList<ModuleConfig>> readAllModules(std::shared_ptr<ModuleRepository> repo) {
    co_return co_await repo->getAll();
}

// The repository is taken by value, so the shared pointer keeps it alive while the read waits.
QCoro::Task<QList<ModuleConfig>> readActiveModules(std::shared_ptr<ModuleRepository> repo) {
    const QList<ModuleConfig> all = co_await repo->getAll();
    QList<ModuleConfig> active;
    for (const ModuleConfig &m : all)
        if (m.isActive) active << m;
    co_return active;
}

const platform::state::FutureProvider<QString> shopNameProvider(
    [](platform::state::Ref ref) -> QCoro::Task<QString> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        co_return co_await repo->shopName();
    },
    {.name = "shopNameProvider"});

const platform::state::FutureProvider<double> loyaltyRateProvider(
    [](platform::state::Ref ref) -> QCoro::Task<double> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        co_return co_await repo->loyaltyRate();
    },
    {.name = "loyaltyRateProvider"});

const platform::state::StreamProvider<QList<ProductModel>> allProductsProvider(
    [](platform::state::Ref ref) {
        // Watches the whole session, not just its store, so a change of user or role also opens a
        // new stream.
        ref.watch(sessionProvider);
        return ref.read(productRepositoryProvider)->watchAll();
    },
    {.name = "allProductsProvider"});

const platform::state::Provider<platform::state::AsyncValue<QList<ProductModel>>> posProductsProvider(
    [](platform::state::Ref ref) {
        using V = platform::state::AsyncValue<QList<ProductModel>>;
        const V all = ref.watch(allProductsProvider);
        // The list is tested before the error: a state that has both passes on the list, and the
        // error shows only when there is no list to sell from.
        if (const QList<ProductModel> *list = all.valueOrNull()) {
            // Keeps the loading mark next to the filtered list, so watchers can tell a refresh
            // from a settled list.
            if (all.isLoading()) return V::reloading(V::data(sellableProducts(*list)));
            return V::data(sellableProducts(*list));
        }
        if (all.hasError()) return V::error(all.error());
        return V::loading();
    },
    {.name = "posProductsProvider"});

const platform::state::FutureProvider<QList<ModuleConfig>> allModulesProvider(
    [](platform::state::Ref ref) {
        ref.watch(sessionProvider);
        return readAllModules(ref.read(moduleRepositoryProvider));
    },
    {.name = "allModulesProvider"});

const platform::state::FutureProvider<QList<ModuleConfig>> activeModulesProvider(
    [](platform::state::Ref ref) {
        ref.watch(sessionProvider);
        return readActiveModules(ref.read(moduleRepositoryProvider));
    },
    {.name = "activeModulesProvider"});

} // namespace app
