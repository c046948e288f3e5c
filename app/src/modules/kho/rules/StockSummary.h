#pragma once
// The stock summary's arithmetic and the order of journal lists, apart from the reads that feed them.
#include "core/utils/EpochMillis.h"
#include "modules/kho/models/StockItem.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <limits>

namespace app::kho {

// One "purchase" movement of today: its product and its delta.
struct PurchaseDelta {
    QString productId;
    double delta = 0;
};

// Counts and stock value of `items` (the store's products that are not hidden), and today's receipts valued at
// their products' unit value now (`unitValues`: product id → unit value; a product not there counts 0).
KhoStats summarizeStock(const QList<StockItem> &items, const QList<PurchaseDelta> &todayPurchases,
                        const QHash<QString, double> &unitValues);

// Sorts newest first by the parsed instant of `createdAtOf(item)` (an ISO-8601 text with its offset), never by
// the text itself; items whose instant does not parse go last, in their order.
template <typename T, typename F>
void sortNewestFirst(QList<T> &items, F createdAtOf) {
    const auto key = [&](const T &item) {
        const std::optional<qint64> ms = isoTextToMs(createdAtOf(item));
        return ms ? *ms : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) { return key(a) > key(b); });
}

} // namespace app::kho
