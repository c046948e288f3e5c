/*
 * Turns what is typed on a goods-received note into numbers, labels and order lines. A line keeps
 * its quantity and cost as text, and the quantity, cost and subtotal are parsed from it on each
 * call, so no second copy can fall out of step. pickerProducts offers stock, fromStock makes a
 * line from an item, the steppers return new quantity text, and toOrderLine parses the text into
 * the order's values.
 */
#include "modules/kho/rules/PurchaseEntryRules.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/FinanceText.h"
#include "modules/kho/rules/InventoryRules.h"

#include <cmath>

namespace app::kho {

PoLine PoLine::fromStock(const StockItem &item) {
    PoLine line;
    line.productId = item.id;
    line.productName = item.name;
    line.unit = item.unit;
    line.referenceCost = item.costPrice;
    // A cost of 0 or less leaves the text empty, which unitCost() reads back as 0.
    if (item.costPrice > 0) line.unitCostText = wholeMoney(item.costPrice);
    return line;
}

double PoLine::quantity() const { return parseTypedQuantity(quantityText).value_or(0); }

double PoLine::unitCost() const {
    const std::optional<qint64> cost = parseTypedMoney(unitCostText);
    return cost ? double(*cost) : 0;
}

// The cost sent is the typed one; referenceCost stays behind, so clearing the cost field sends 0.
PurchaseOrderLine PoLine::toOrderLine() const {
    PurchaseOrderLine line;
    line.productId = productId;
    line.productName = productName;
    line.unit = unit;
    line.quantity = quantity();
    line.unitCost = unitCost();
    return line;
}

QString stepUp(const QString &quantityText) {
    return app::quantityText(parseTypedQuantity(quantityText).value_or(0) + 1);
}

std::optional<QString> stepDown(const QString &quantityText) {
    const double value = parseTypedQuantity(quantityText).value_or(1);
    if (!(value > 1)) return std::nullopt;
    // The floor matters between 1 and 2: "1.5" would give 0.5 and is raised to 1.
    return app::quantityText(std::max(1.0, value - 1));
}

// An empty list gives true, so this says nothing about whether the note has lines.
bool allQuantitiesSet(const QList<PoLine> &lines) {
    for (const PoLine &line : lines)
        if (!(line.quantity() > 0)) return false;
    return true;
}

QList<StockItem> pickerProducts(const QList<StockItem> &products, const QSet<QString> &onNote, const QString &query) {
    // Built once, then matched against each product not yet on the note.
    const SearchQuery q(query);
    QList<StockItem> out;
    for (const StockItem &item : products)
        if (!onNote.contains(item.id) && matchesStockSearch(item, q)) out.append(item);
    return out;
}

ProductTypeInfo typeInfo(const QString &productType) {
    namespace K = AppColors::kho;
    if (productType == QLatin1String("ingredient")) return {K::ingredient, QStringLiteral("egg"), QStringLiteral("Nguyên liệu")};
    if (productType == QLatin1String("semi_finished")) return {K::semiFinished, QStringLiteral("blender"), QStringLiteral("Bán TP")};
    if (productType == QLatin1String("purchased"))
        return {K::purchased, QStringLiteral("shopping_bag"), QStringLiteral("Hàng mua sẵn")};
    if (productType == QLatin1String("finished")) return {K::otherType, QStringLiteral("inventory"), QStringLiteral("Thành phẩm")};
    // The comparisons above are exact, so an empty or differently cased type also ends here.
    return {K::otherType, QStringLiteral("inventory"), QStringLiteral("Khác")};
}

QString pickerStockText(const StockItem &item) { return stockLine(item); }

QString receiptDateText(const QDate &date, const QDate &today) {
    const QString text = date.toString(QStringLiteral("dd/MM/yyyy"));
    return date == today ? QStringLiteral("Hôm nay — ") + text : text;
}

QString submitLabel(int lines) { return QStringLiteral("Nhập %1 sản phẩm").arg(lines); }

QString savedMessage(int lines) { return QStringLiteral("✅ Nhập hàng thành công — %1 sản phẩm").arg(lines); }

} // namespace app::kho
