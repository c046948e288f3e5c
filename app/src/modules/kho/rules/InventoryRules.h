#pragma once
// The inventory screen's rules apart from its widgets: which products each tab lists and in which order, the
// warning badge, the card texts, the search, the product type an edit writes, the reason labels of the stock
// journal and the texts of its rows.
#include "core/utils/Diacritics.h"
#include "core/utils/NameText.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/models/StockMovementModel.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

namespace app::kho {

inline const QString kIngredientCategory = QStringLiteral("Nguyên liệu");

// The tabs in order: with the goods-received switch "Tất cả", "Hàng hoá & Menu", "Nguyên liệu", "Cảnh báo",
// "Phiếu nhập"; without it "Hàng hoá & Menu", "Cảnh báo".
enum class InventoryTab { all, goods, ingredients, alerts, receipts };
QList<InventoryTab> inventoryTabs(bool receiptsOn);

// `productType` "purchased"/"finished" (goods and menu) or "ingredient"/"semi_finished" (ingredients).
bool isGoodsItem(const StockItem &item);
bool isIngredientItem(const StockItem &item);
// Status low or out of stock, out-of-stock first, then by name (code unit by code unit: upper case before lower
// case, no accent folding).
QList<StockItem> alertItems(const QList<StockItem> &items);

// The warning badge: each product of the low-stock and out-of-stock lists counted once (a product in both lists
// is one card); red while any product is out of stock.
struct AlertBadge {
    int count = 0;
    bool anyOutOfStock = false;
};
AlertBadge alertBadge(const QList<StockItem> &lowStock, const QList<StockItem> &outOfStock);

// The inventory's and the goods-received picker's search, the counter's rule (`SearchQuery`: letter case and
// accents ignored, "duong" finds "Đường cát"), on the name or the SKU; an empty query keeps everything.
bool matchesStockSearch(const StockItem &item, const SearchQuery &query);
bool matchesStockSearch(const StockItem &item, const QString &query);

// How a status shows on a card.
struct StatusLook {
    QString label;
    QRgb badge;  // badge background
    QRgb text;   // label and quantity
    QRgb border; // card border
    qreal borderWidth;
};
StatusLook statusLook(StockStatus status);

// The picture of a category without a product picture: icon name and colour (the name, however its accents were
// typed).
struct CategoryLook {
    QString icon;
    QRgb color;
};
CategoryLook categoryLook(const std::optional<QString> &category);

// "Tồn: 12 kg", "Tồn: 2.75 kg" (up to three decimals, halves away from zero) and " / min 5" when the minimum is
// above 0.
QString stockLine(double stockQty, const QString &unit);
QString stockLine(const StockItem &item);
QString minLine(const StockItem &item);
// The stock value in the compact form (stock × unit value, fraction dropped), or none when the cost price is 0.
std::optional<QString> stockValueText(const StockItem &item);

// The product type a save writes. Adding: "ingredient" for the category "Nguyên liệu", else "finished". Editing:
// the stored type, unless the category moved into "Nguyên liệu" ("ingredient") or out of it ("finished").
QString productTypeForAdd(const QString &category);
QString productTypeForEdit(const QString &storedType, const std::optional<QString> &oldCategory,
                           const QString &newCategory);

// One label per reason key of the stock journal (the adjustment dialog offers the first four); any other key
// shows as it is.
QString reasonLabel(const QString &reason);
// The adjustment dialog's reasons, in order.
QStringList adjustmentReasons();

// Row texts of the journal: an increase is a delta above 0. History: "+12 kg", "-0.25 kg", "-0 kg"; recent: "+12",
// "-3", "0".
bool isIncrease(const StockMovementModel &m);
QString historyQuantityText(double delta, const QString &unit);
QString recentQuantityText(double delta);
// Local "d/M HH:mm" of an instant text; an empty or unreadable text shows `now`.
QString movementTimeText(const QString &createdAt, const QDateTime &now);

} // namespace app::kho
