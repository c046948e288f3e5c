#pragma once
// Recipes, their ingredient lines, production orders and ingredient shortages.
//
// A line's costs follow one unit rule (rules/RecipeUnits.h): the unit its product's stock is counted in is the
// product's unit, else the line's; a line of another unit kind than that costs 0.
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <optional>

namespace app {

// What the recipe reader knows of an ingredient product.
struct IngredientProduct {
    QString id;
    QString name;
    QString unit; // as stored; may be empty
    double costPriceLatest = 0;
    double costPrice = 0;
    double stockQty = 0;

    // Cost of one product unit: the latest purchase cost when above 0, else the average.
    double unitCostPerProductUnit() const { return costPriceLatest > 0 ? costPriceLatest : costPrice; }
};

// One row of `recipe_ingredients`, with its product's name, unit and cost filled in by the reader.
struct RecipeIngredientModel {
    QString id;
    std::optional<QString> ingredientId; // a line without it is carried along, never deducted or priced
    std::optional<QString> subRecipeId;  // stored and read back unchanged
    double quantity = 0;                 // net per serving, in `unit`
    QString unit;
    std::optional<QString> note;
    int sortOrder = 0;
    double yieldFactor = 1;                // usable share after waste (0.8 = 20 % waste)
    std::optional<QString> ingredientName; // the product's name; none when the product is not found
    std::optional<QString> productUnit;    // the product's unit; none when not found or empty
    double unitCost = 0; // per base unit of the stock unit: per gram / millilitre for "kg" / "lít", else per unit

    bool operator==(const RecipeIngredientModel &) const = default;

    // `product`: the line's ingredient product when found.
    static RecipeIngredientModel fromMap(const Json &row, const std::optional<IngredientProduct> &product);

    // The unit the ingredient's stock is counted in: the product's, else the line's.
    QString stockUnit() const;
    // quantity ÷ yieldFactor when that is above 0, else quantity: what one serving takes from stock.
    double grossQuantity() const;
    // The cost of one serving's gross quantity, unrounded; 0 without a product or for another unit kind.
    double lineCost() const;
    // {id, recipe_id, ingredient_id, sub_recipe_id, quantity, unit, note, sort_order, yield_factor}.
    Json toInsertMap(const QString &recipeId) const;
};

struct RecipeModel {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> category;
    double servingSize = 1;
    QString servingUnit = QStringLiteral("phần");
    std::optional<QString> posProductId;      // the sold product whose sales deduct this recipe
    QList<RecipeIngredientModel> ingredients; // in line order

    bool operator==(const RecipeModel &) const = default;

    // Throws RowFormatError when `id`, `store_id` or `name` is not text, or a column has the wrong kind.
    static RecipeModel fromMap(const Json &row, QList<RecipeIngredientModel> ingredients = {});

    // Σ lineCost over the lines (servingSize does not enter).
    double costPerServing() const;
};

// One row of `production_orders`. Statuses: "pending", "in_progress", "done", "cancelled".
struct ProductionOrderModel {
    QString id;
    QString recipeId;
    QString recipeName;
    double quantity = 0; // servings
    QString status = QStringLiteral("pending");
    QString scheduledDate; // "yyyy-MM-dd" of the local calendar

    bool operator==(const ProductionOrderModel &) const = default;

    static ProductionOrderModel fromMap(const Json &row);
    bool isPending() const { return status == QLatin1String("pending"); }
};

// One ingredient that is short for a recipe and a number of servings.
struct StockWarning {
    QString name;
    double needed = 0;          // in `unit`; for another unit kind, in `lineUnit`
    double available = 0;       // in `unit`
    QString unit;               // the unit the stock is counted in
    bool otherUnitKind = false; // the line's unit cannot be converted into `unit`
    QString lineUnit;

    bool operator==(const StockWarning &) const = default;
};

} // namespace app
