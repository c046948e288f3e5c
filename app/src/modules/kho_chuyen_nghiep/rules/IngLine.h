#pragma once
// One ingredient line of the open recipe form: what the line card edits and the form saves. Quantities and
// waste are typed in the vi_VN way ("0,5" is a half); a quantity that is empty, negative or not a number, and a
// waste or serving size that is not a number, is marked with a message and keeps the form from saving. Untouched
// values are saved as they were read: a quantity of 0.125 shows "0.13" but stays 0.125, and a loaded line keeps
// its exact yield factor until its waste is edited.
//
//   IngLine line = IngLine::fromModel(stored);   // or IngLine{} for the add button
//   line.pick(id, product);                      // re-costs at the product's average cost
//   line.setQuantityText("0,5");
//   double cost = line.lineCostDisplay();         // 0 for a line of another unit kind than its product
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QString>
#include <optional>

namespace app::khopro {

// A typed number of the form: the value, or the message shown under its field.
struct TypedValue {
    double value = 0;
    std::optional<QString> error;
};
// A serving size: empty is its hint 1; a negative value or other text is refused.
TypedValue parseServingSize(const QString &text);

struct IngLine {
    std::optional<QString> ingredientId;
    QString ingredientName;
    double quantity = 1;
    QString unit = QStringLiteral("gram");
    std::optional<QString> note;        // a stored line's note, carried through
    std::optional<QString> subRecipeId; // a stored line's nested recipe, carried through
    double costLatest = 0;              // per base unit of the stock unit (per gram / ml for "kg" / "lít")
    std::optional<QString> productUnit; // the ingredient's stock unit; none when unknown or empty
    double wastePct = 0;
    std::optional<double> loadedYield; // a loaded line's exact yield factor, until the waste is edited
    QString quantityText = QStringLiteral("1");
    QString wasteText = QStringLiteral("0");
    std::optional<QString> quantityError;
    std::optional<QString> wasteError;

    // A stored line: costed with the unit cost the recipe load computed (latest cost, else the average).
    static IngLine fromModel(const RecipeIngredientModel &model);
    // A quantity as the field first shows it: whole numbers bare, others with two decimals (0.125 → "0.13").
    static QString quantityTextFor(double quantity);

    // Picks the ingredient `id`; `product` is its product when known (none: the name "", unit "gram", cost 0).
    // The unit becomes the product's and the cost its average cost per base unit; quantity and waste stay.
    void pick(const QString &id, const StockItem *product);
    void setUnit(const QString &newUnit) { unit = newUnit; }
    void setQuantityText(const QString &text);
    // Empty is 0; kept within 0…99 (the text stays as typed).
    void setWasteText(const QString &text);

    // The loaded yield factor while the waste is untouched; else 0.01 from a waste of 100 or more, else
    // 1 − waste / 100.
    double yieldFactor() const;
    // quantity ÷ yield factor (what one serving takes from stock, in `unit`).
    double grossQuantity() const;
    // The unit the ingredient's stock is counted in: the product's, else the line's.
    QString stockUnit() const;
    // An ingredient whose stock unit the line's unit cannot be converted into (such a line costs 0).
    bool otherUnitKind() const;
    // The cost of one serving of the line, unrounded.
    double lineCostDisplay() const;
    bool isValid() const { return !quantityError && !wasteError; }

    RecipeIngredientModel toModel() const;
};

} // namespace app::khopro
