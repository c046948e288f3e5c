/*
 * Builds recipe lines, recipes and production orders from database rows, and prices a recipe per
 * serving. fromMap turns a product's cost into a cost per base unit, and lineCost later applies it
 * to the line's converted gross quantity. Both steps must use the same stockUnit and unitSize, or
 * the cost is off by the size of the unit. costPerServing adds up the line costs, while
 * toInsertMap goes the other way, from line to row.
 */
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include "core/models/RowReader.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

namespace app {

namespace {
Json textOrNull(const std::optional<QString> &s) { return s ? Json(s->toStdString()) : Json(nullptr); }
} // namespace

RecipeIngredientModel RecipeIngredientModel::fromMap(const Json &row, const std::optional<IngredientProduct> &product) {
    const RowReader r(row, "recipe_ingredients");
    r.expectText("recipe_id");
    RecipeIngredientModel m;
    m.id = r.requiredText("id");
    m.ingredientId = r.optionalText("ingredient_id");
    m.subRecipeId = r.optionalText("sub_recipe_id");
    m.quantity = r.number("quantity");
    m.unit = r.text("unit", QString());
    m.note = r.optionalText("note");
    m.sortOrder = r.wholeNumber("sort_order", 0);
    m.yieldFactor = r.number("yield_factor", 1);
    if (product) {
        m.ingredientName = product->name;
        if (!product->unit.isEmpty()) m.productUnit = product->unit;
        // stockUnit reads productUnit and unit, so both must be set before this. A "kg" product at
        // 200000 gives 200000 / 1000 = 200 per gram.
        m.unitCost = product->unitCostPerProductUnit() / unitSize(m.stockUnit());
    }
    return m;
}

QString RecipeIngredientModel::stockUnit() const { return stockUnitOf(productUnit, unit); }

// With quantity 100 and yieldFactor 0.8 this is 125. A factor of 0 or below would divide by zero
// or turn the sign, so the net quantity stands in.
double RecipeIngredientModel::grossQuantity() const { return yieldFactor > 0 ? quantity / yieldFactor : quantity; }

double RecipeIngredientModel::lineCost() const {
    if (!ingredientId || unitCost == 0) return 0;
    const QString stock = stockUnit();
    const std::optional<double> inStock = _convertToProductUnit(unit, stock, grossQuantity());
    if (!inStock) return 0;
    // For 125 g of a "kg" product at 200 per gram: 0.125 kg × 1000 × 200 = 25000.
    return *inStock * unitSize(stock) * unitCost;
}

// Leaves out ingredientName, productUnit and unitCost: they come from the product row and are
// filled in again on reading.
Json RecipeIngredientModel::toInsertMap(const QString &recipeId) const {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["recipe_id"] = recipeId.toStdString();
    row["ingredient_id"] = textOrNull(ingredientId);
    row["sub_recipe_id"] = textOrNull(subRecipeId);
    row["quantity"] = quantity;
    row["unit"] = unit.toStdString();
    row["note"] = textOrNull(note);
    row["sort_order"] = sortOrder;
    row["yield_factor"] = yieldFactor;
    return row;
}

RecipeModel RecipeModel::fromMap(const Json &row, QList<RecipeIngredientModel> ingredients) {
    const RowReader r(row, "recipes");
    // Required of the row although the model does not keep it.
    r.requiredText("store_id");
    r.expectText("image_url");
    r.expectBoolean("is_active");
    r.expectText("created_at");
    RecipeModel m;
    m.id = r.requiredText("id");
    m.name = r.requiredText("name");
    m.description = r.optionalText("description");
    m.category = r.optionalText("category");
    m.servingSize = r.number("serving_size", 1);
    m.servingUnit = r.text("serving_unit", m.servingUnit);
    m.posProductId = r.optionalText("pos_product_id");
    m.ingredients = std::move(ingredients);
    return m;
}

double RecipeModel::costPerServing() const {
    double total = 0;
    for (const RecipeIngredientModel &line : ingredients) total += line.lineCost();
    return total;
}

ProductionOrderModel ProductionOrderModel::fromMap(const Json &row) {
    const RowReader r(row, "production_orders");
    r.expectText("store_id");
    r.expectText("note");
    r.expectText("completed_at");
    r.expectText("created_at");
    ProductionOrderModel m;
    m.id = r.requiredText("id");
    m.recipeId = r.requiredText("recipe_id");
    m.recipeName = r.requiredText("recipe_name");
    m.quantity = r.number("quantity");
    m.status = r.text("status", m.status);
    m.scheduledDate = r.text("scheduled_date", QString());
    return m;
}

} // namespace app
