/*
 * Builds a product from a `products` row, requiring only id and name.
 */
#include "core/models/ProductModel.h"

#include "core/models/RowReader.h"

namespace app {

ProductModel ProductModel::fromMap(const Json &row) {
    const RowReader r(row, "products");
    // Not stored in the record, but a wrong kind here still makes the row unreadable.
    r.expectText("store_id");
    r.expectBoolean("is_deleted");
    ProductModel p;
    p.id = r.requiredText("id");
    p.name = r.requiredText("name");
    p.sku = r.optionalText("sku");
    p.category = r.optionalText("category");
    // Passing the member's current value as fallback keeps the defaults in the struct. They
    // replace only missing or null columns, so an empty unit stays empty.
    p.unit = r.text("unit", p.unit);
    p.productType = r.text("product_type", p.productType);
    p.stockQty = r.number("stock_qty");
    p.minStock = r.number("min_stock");
    p.sellPrice = r.number("sell_price");
    p.costPrice = r.number("cost_price");
    p.costPriceLatest = r.number("cost_price_latest");
    p.imageUrl = r.optionalText("image_url");
    p.stationCode = r.text("station_code", p.stationCode);
    p.isAvailable = r.boolean("is_available", p.isAvailable);
    p.isActive = r.boolean("is_active", p.isActive);
    p.isTopping = r.boolean("is_topping", p.isTopping);
    p.toppingUnit = r.text("topping_unit", p.toppingUnit);
    return p;
}

} // namespace app
