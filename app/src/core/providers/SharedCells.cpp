#include "core/providers/SharedCells.h"

namespace app {

bool isSellableProduct(const ProductModel &p) {
    return p.isActive && p.isAvailable && p.category.value_or(QString()) != QStringLiteral("Nguyên liệu") &&
           p.productType != QStringLiteral("ingredient");
}

QList<ProductModel> sellableProducts(const QList<ProductModel> &products) {
    QList<ProductModel> out;
    for (const ProductModel &p : products)
        if (isSellableProduct(p)) out << p;
    return out;
}

QCoro::Task<QList<ModuleConfig>> readAllModules(std::shared_ptr<ModuleRepository> repo) {
    co_return co_await repo->getAll();
}

QCoro::Task<QList<ModuleConfig>> readActiveModules(std::shared_ptr<ModuleRepository> repo) {
    const QList<ModuleConfig> all = co_await repo->getAll();
    QList<ModuleConfig> active;
    for (const ModuleConfig &m : all)
        if (m.isActive) active << m;
    co_return active;
}

} // namespace app
