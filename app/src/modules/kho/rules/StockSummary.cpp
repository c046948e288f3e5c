/*
 * Adds up the stock figures in one pass over the products and one over today's purchases.
 */
#include "modules/kho/rules/StockSummary.h"

namespace app::kho {

KhoStats summarizeStock(const QList<StockItem> &items, const QList<PurchaseDelta> &todayPurchases,
                        const QHash<QString, double> &unitValues) {
    KhoStats stats;
    stats.totalProducts = int(items.size());
    for (const StockItem &item : items) {
        // The two counts are independent, so one item can add to both.
        if (item.isLowStock()) ++stats.lowStockItems;
        if (item.isOutOfStock()) ++stats.outOfStockItems;
        stats.stockValue += item.stockQty * item.unitValue();
    }
    for (const PurchaseDelta &p : todayPurchases) {
        stats.todayPurchaseQty += p.delta;
        // A product without a unit value still adds to the quantity above.
        stats.todayPurchaseValue += p.delta * unitValues.value(p.productId, 0.0);
    }
    return stats;
}

} // namespace app::kho
