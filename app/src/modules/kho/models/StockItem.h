#pragma once
// The stock view of one product and its derived status, and the stock summary of a store.
#include "core/models/ProductModel.h"

#include <QString>
#include <optional>

namespace app {

// Declared in this order; the first test that holds decides (StockItem::status): quantity ≤ 0 → outOfStock;
// threshold ≤ 0 → untracked; quantity > threshold → ok; otherwise low.
enum class StockStatus { ok, low, outOfStock, untracked };

struct StockItem {
    QString id;
    QString name;
    QString unit = QStringLiteral("phần");
    std::optional<QString> sku;
    std::optional<QString> category;
    std::optional<QString> imageUrl;
    double stockQty = 0;
    double minStock = 0;        // 0 or less: not watched
    double costPrice = 0;       // running average purchase cost
    double costPriceLatest = 0; // cost of the latest receipt
    double sellPrice = 0;
    QString productType = QStringLiteral("finished");
    bool isTopping = false;
    QString toppingUnit = QStringLiteral("phần");
    QString stationCode = QStringLiteral("nong");

    bool operator==(const StockItem &) const = default;

    static StockItem fromProduct(const ProductModel &product);

    StockStatus status() const;
    // The low-stock list's own test (not the status): watched and at or below the threshold, so an item at or
    // below zero with a threshold is both low and out of stock.
    bool isLowStock() const { return minStock > 0 && stockQty <= minStock; }
    bool isOutOfStock() const { return stockQty <= 0; }
    // The value of one unit: the latest cost when above 0, else the average.
    double unitValue() const { return costPriceLatest > 0 ? costPriceLatest : costPrice; }
};

struct KhoStats {
    int totalProducts = 0;
    int lowStockItems = 0;
    int outOfStockItems = 0;
    double stockValue = 0;         // Σ stock × unit value (negative stock lowers it)
    double todayPurchaseQty = 0;   // Σ deltas of today's "purchase" movements
    double todayPurchaseValue = 0; // Σ those deltas × their product's unit value now

    bool operator==(const KhoStats &) const = default;
};

} // namespace app
