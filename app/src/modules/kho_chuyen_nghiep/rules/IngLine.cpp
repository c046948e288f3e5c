/*
 * Turns form text into the numbers of a recipe line and back into the model that is saved. A line
 * starts from fromModel or from defaults, is changed by pick and the text setters, and leaves
 * through toModel. The setters keep the typed text apart from the parsed number, so refused text
 * stays visible while the last good number remains in use. Gross quantity and cost are computed by
 * the model that toModel builds, so the form and a saved recipe share one formula.
 */
#include "modules/kho_chuyen_nghiep/rules/IngLine.h"

#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

#include <algorithm>
#include <cmath>

namespace app::khopro {

// Refused text comes back with the value 1 beside the message, so a caller has to look at `error`
// before using the value.
TypedValue parseServingSize(const QString &text) {
    if (text.trimmed().isEmpty()) return {1, std::nullopt};
    const std::optional<double> v = parseTypedQuantity(text, true);
    if (!v) return {1, QStringLiteral("Khẩu phần không hợp lệ")};
    if (*v < 0) return {1, QStringLiteral("Khẩu phần không được âm")};
    return {*v, std::nullopt};
}

IngLine IngLine::fromModel(const RecipeIngredientModel &model) {
    IngLine line;
    line.ingredientId = model.ingredientId;
    line.ingredientName = model.ingredientName.value_or(QString());
    line.quantity = model.quantity;
    line.unit = model.unit;
    line.note = model.note;
    line.subRecipeId = model.subRecipeId;
    line.costLatest = model.unitCost;
    line.productUnit = model.productUnit;
    line.loadedYield = model.yieldFactor;
    // A yield of 0.8 shows as a waste of about 20. The percentage is for display; loadedYield
    // keeps the exact factor, which rounding through the text would change.
    line.wastePct = (1 - model.yieldFactor) * 100;
    line.quantityText = quantityTextFor(model.quantity);
    line.wasteText = line.wastePct == 0 ? QStringLiteral("0") : app::quantityText(line.wastePct);
    return line;
}

QString IngLine::quantityTextFor(double quantity) {
    const bool whole = std::isfinite(quantity) && std::trunc(quantity) == quantity;
    return roundedDecimalText(quantity, whole ? 0 : 2);
}

void IngLine::pick(const QString &id, const StockItem *product) {
    ingredientId = id;
    ingredientName = product ? product->name : QString();
    unit = product ? shownUnit(*product) : QStringLiteral("gram");
    productUnit = product && !product->unit.isEmpty() ? std::optional<QString>(product->unit) : std::nullopt;
    // Must come after unit and productUnit are set, because stockUnit() reads both. A price of
    // 50000 per kg becomes 50 per gram.
    costLatest = product ? product->costPrice / unitSize(stockUnit()) : 0;
}

// On an error `quantity` is left alone: after "2" and then "abc" it is still 2, and isValid()
// turns false.
void IngLine::setQuantityText(const QString &text) {
    quantityText = text;
    if (text.trimmed().isEmpty()) {
        quantityError = QStringLiteral("Nhập số lượng");
        return;
    }
    const std::optional<double> v = parseTypedQuantity(text, true);
    if (!v) {
        quantityError = QStringLiteral("Số lượng không hợp lệ");
        return;
    }
    if (*v < 0) {
        quantityError = QStringLiteral("Số lượng không được âm");
        return;
    }
    quantityError.reset();
    quantity = *v;
}

void IngLine::setWasteText(const QString &text) {
    wasteText = text;
    // Dropped before the text is checked, so even refused text ends the use of the loaded factor
    // and yieldFactor() turns to wastePct.
    loadedYield.reset();
    if (text.trimmed().isEmpty()) {
        wasteError.reset();
        wastePct = 0;
        return;
    }
    const std::optional<double> v = parseTypedQuantity(text, true);
    if (!v) {
        wasteError = QStringLiteral("Hao phí không hợp lệ");
        return;
    }
    if (*v < 0) {
        wasteError = QStringLiteral("Hao phí không được âm");
        return;
    }
    wasteError.reset();
    // The upper bound keeps the yield above zero, as it is a divisor in the gross quantity: "150"
    // is held as 99 and yields 0.01.
    wastePct = std::clamp(*v, 0.0, 99.0);
}

double IngLine::yieldFactor() const {
    if (loadedYield) return *loadedYield;
    // A waste of 100 can still occur here: a line loaded with yield 0 whose first waste edit was
    // refused.
    return wastePct >= 100 ? 0.01 : 1 - wastePct / 100;
}

double IngLine::grossQuantity() const { return toModel().grossQuantity(); }

QString IngLine::stockUnit() const { return stockUnitOf(productUnit, unit); }

bool IngLine::otherUnitKind() const {
    // The amount 1 only probes whether a conversion exists; its result is not used.
    return ingredientId && !ingredientId->isEmpty() && !_convertToProductUnit(unit, stockUnit(), 1);
}

double IngLine::lineCostDisplay() const { return toModel().lineCost(); }

// Does not look at the error fields, so callers that save check isValid() first.
RecipeIngredientModel IngLine::toModel() const {
    RecipeIngredientModel m;
    m.ingredientId = ingredientId;
    m.subRecipeId = subRecipeId;
    m.quantity = quantity;
    m.unit = unit;
    m.note = note;
    m.yieldFactor = yieldFactor();
    m.ingredientName = ingredientName;
    m.productUnit = productUnit;
    m.unitCost = costLatest;
    return m;
}

} // namespace app::khopro
