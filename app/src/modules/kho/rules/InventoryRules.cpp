/*
 * Turns stock items, journal deltas and statuses into the lists, badges, colours and Vietnamese
 * texts that the inventory screen shows. The functions hold no changing state; the one clock value
 * needed is passed in by the caller. Product types are decided here as well: the add rule looks at
 * the category alone, and the edit rule falls back to it when the stored type can't be kept.
 * Category names are compared through nameKey or sameName, so differently typed accents don't
 * change the outcome.
 */
#include "modules/kho/rules/InventoryRules.h"

#include "core/theme/AppColors.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "core/utils/EpochMillis.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace app::kho {

namespace C = AppColors::inventory;

QList<InventoryTab> inventoryTabs(bool receiptsOn) {
    if (receiptsOn)
        return {InventoryTab::all, InventoryTab::goods, InventoryTab::ingredients, InventoryTab::alerts,
                InventoryTab::receipts};
    return {InventoryTab::goods, InventoryTab::alerts};
}

// Together with isIngredientItem this covers four type texts; an item with another type, or an
// empty one, belongs to neither group.
bool isGoodsItem(const StockItem &item) {
    return item.productType == QLatin1String("purchased") || item.productType == QLatin1String("finished");
}

bool isIngredientItem(const StockItem &item) {
    return item.productType == QLatin1String("ingredient") || item.productType == QLatin1String("semi_finished");
}

QList<StockItem> alertItems(const QList<StockItem> &items) {
    QList<StockItem> out;
    for (const StockItem &i : items) {
        const StockStatus s = i.status();
        if (s == StockStatus::low || s == StockStatus::outOfStock) out.append(i);
    }
    // Out-of-stock is judged here by quantity, not by the status used for the filter above. For B
    // with 0, A with 3 and C with -1 the order is B, C, A. Being stable, the sort leaves items of
    // the same group and name in their incoming order.
    std::stable_sort(out.begin(), out.end(), [](const StockItem &a, const StockItem &b) {
        const bool aOut = a.stockQty <= 0, bOut = b.stockQty <= 0;
        if (aOut != bOut) return aOut;
        return a.name < b.name;
    });
    return out;
}

AlertBadge alertBadge(const QList<StockItem> &lowStock, const QList<StockItem> &outOfStock) {
    // Collecting ids in a set counts a product once even when both lists hold it: low {a, b} and
    // out {b} give 2, not 3.
    QSet<QString> ids;
    for (const StockItem &i : lowStock) ids.insert(i.id);
    for (const StockItem &i : outOfStock) ids.insert(i.id);
    return {int(ids.size()), !outOfStock.isEmpty()};
}

bool matchesStockSearch(const StockItem &item, const SearchQuery &query) {
    return query.matches(item.name) || (item.sku && query.matches(*item.sku));
}

// Builds a new SearchQuery on each call; when filtering a whole list, build the query once and use
// the other overload.
bool matchesStockSearch(const StockItem &item, const QString &query) {
    return matchesStockSearch(item, SearchQuery(query));
}

StatusLook statusLook(StockStatus status) {
    // There is no default case, so a compiler can warn when a new status has no look. The return
    // after the switch serves values outside the enum.
    switch (status) {
    case StockStatus::ok:
        return {QStringLiteral("Còn hàng"), C::okBadge, AppColors::green, AppColors::line, 1};
    case StockStatus::low:
        return {QStringLiteral("Sắp hết"), C::lowBadge, C::lowText, C::lowBorder, 1.5};
    case StockStatus::outOfStock:
        return {QStringLiteral("Hết hàng"), C::outBadge, AppColors::red, C::outBorder, 1.5};
    case StockStatus::untracked:
        return {QStringLiteral("Không theo dõi"), C::untrackedBadge, AppColors::mutedGrey, AppColors::line, 1.5};
    }
    return {};
}

CategoryLook categoryLook(const std::optional<QString> &category) {
    // The literals below are compared with a normalised key, so they must be written in the form
    // nameKey produces. A missing category becomes an empty text and ends at the general icon.
    const QString c = nameKey(category.value_or(QString()));
    if (c == QStringLiteral("Đồ uống")) return {QStringLiteral("local_cafe"), C::drinks};
    if (c == QStringLiteral("Đồ ăn")) return {QStringLiteral("restaurant"), C::food};
    if (c == QStringLiteral("Tráng miệng")) return {QStringLiteral("cake"), C::dessert};
    return {QStringLiteral("fastfood"), AppColors::navy};
}

QString stockLine(double stockQty, const QString &unit) {
    return QStringLiteral("Tồn: ") + quantityText(stockQty) + QLatin1Char(' ') + unit;
}

QString stockLine(const StockItem &item) { return stockLine(item.stockQty, item.unit); }

QString minLine(const StockItem &item) {
    // An empty text rather than none, so it can be appended to the stock line unconditionally.
    if (item.minStock <= 0) return QString();
    return QStringLiteral(" / min ") + quantityText(item.minStock);
}

std::optional<QString> stockValueText(const StockItem &item) {
    // The cost price decides whether a value is shown, but the amount comes from unitValue. A
    // stock of 2.5 at a unit value of 333 makes 832.5, which is cut to 832.
    if (item.costPrice <= 0) return std::nullopt;
    return _fmt(std::trunc(item.stockQty * item.unitValue()));
}

QString productTypeForAdd(const QString &category) {
    return sameName(category, kIngredientCategory) ? QStringLiteral("ingredient") : QStringLiteral("finished");
}

QString productTypeForEdit(const QString &storedType, const std::optional<QString> &oldCategory,
                           const QString &newCategory) {
    const bool was = sameName(oldCategory.value_or(QString()), kIngredientCategory);
    const bool is = sameName(newCategory, kIngredientCategory);
    // Keeps finer types that the add rule can't produce: a "semi_finished" item that stays an
    // ingredient remains "semi_finished", and "purchased" survives a move between two ordinary
    // categories. An empty stored type is replaced by the add rule even when the category did not
    // change.
    if (was == is && !storedType.isEmpty()) return storedType;
    return productTypeForAdd(newCategory);
}

QString reasonLabel(const QString &reason) {
    // Built once, on the first call. The keys must match the journal's reason texts exactly,
    // because a key not found is returned unchanged as its own label.
    static const QHash<QString, QString> labels = {
        {StockMovementReason::adjustment, QStringLiteral("Điều chỉnh tồn kho")},
        {StockMovementReason::waste, QStringLiteral("Hao hụt")},
        {StockMovementReason::damaged, QStringLiteral("Hư hỏng")},
        {StockMovementReason::transfer, QStringLiteral("Chuyển kho")},
        {QStringLiteral("receive"), QStringLiteral("Nhập kho")},
        {QStringLiteral("adjust"), QStringLiteral("Hiệu chỉnh")},
        {StockMovementReason::sale, QStringLiteral("Bán hàng")},
        {StockMovementReason::production, QStringLiteral("Sản xuất")},
        {QStringLiteral("return"), QStringLiteral("Hoàn trả")},
        {QStringLiteral("purchase"), QStringLiteral("Nhập hàng")},
        {QStringLiteral("cancel_purchase"), QStringLiteral("Huỷ phiếu nhập")},
        {QStringLiteral("loss"), QStringLiteral("Hao hụt món huỷ")},
    };
    return labels.value(reason, reason);
}

QStringList adjustmentReasons() {
    return {StockMovementReason::adjustment, StockMovementReason::waste, StockMovementReason::damaged,
            StockMovementReason::transfer};
}

bool isIncrease(const StockMovementModel &m) { return m.delta > 0; }

QString historyQuantityText(double delta, const QString &unit) {
    // The sign is written separately and the size taken with fabs, so a negative delta doesn't get
    // two minus signs. Zero falls on the minus side here, unlike in recentQuantityText.
    return (delta > 0 ? QStringLiteral("+") : QStringLiteral("-")) + quantityText(std::fabs(delta)) + QLatin1Char(' ') +
           unit;
}

QString recentQuantityText(double delta) {
    if (delta > 0) return QLatin1Char('+') + quantityText(delta);
    if (delta == 0) return QStringLiteral("0");
    return QLatin1Char('-') + quantityText(std::fabs(delta));
}

QString movementTimeText(const QString &createdAt, const QDateTime &now) {
    const std::optional<qint64> ms = isoTextToMs(createdAt);
    const QDateTime at = ms ? QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime() : now.toLocalTime();
    // Day, month and hour appear without the year; only hour and minute are padded, as in "5/3
    // 07:09".
    return at.toString(QStringLiteral("d/M HH:mm"));
}

} // namespace app::kho
