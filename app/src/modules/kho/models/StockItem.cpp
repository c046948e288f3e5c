/*
 * Copies a product field by field into its stock view, and derives the status from quantity and
 * threshold alone.
 */
#include "modules/kho/models/StockItem.h"

namespace app {

StockItem StockItem::fromProduct(const ProductModel &p) {
    StockItem item;
    item.id = p.id;
    item.name = p.name;
    item.unit = p.unit;
    item.sku = p.sku;
    item.category = p.category;
    item.imageUrl = p.imageUrl;
    item.stockQty = p.stockQty;
    item.minStock = p.minStock;
    item.costPrice = p.costPrice;
    item.costPriceLatest = p.costPriceLatest;
    item.sellPrice = p.sellPrice;
    item.productType = p.productType;
    item.isTopping = p.isTopping;
    item.toppingUnit = p.toppingUnit;
    item.stationCode = p.stationCode;
    return item;
}

// Quantity 0 with threshold 5 is outOfStock, not low; 3 with 0 is untracked; 5 with 5 is low and 6
// with 5 is ok.
StockStatus StockItem::status() const {
    if (stockQty <= 0) return StockStatus::outOfStock;
    if (minStock <= 0) return StockStatus::untracked;
    if (stockQty > minStock) return StockStatus::ok;
    return StockStatus::low;
}

} // namespace app
