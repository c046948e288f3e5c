#pragma once
// Recipes and production: recipes with their lines, production orders, the ingredient deduction, stock checks
// and the production reports. Held by khoProRepositoryProvider (KhoProProviders.h); no state of its own, the
// current store is read on every call.
//
// Writes that touch several rows are one back-end function each (migration 0110): a recipe and its lines
// (save_recipe, idempotent on the recipe id, saves of one recipe one after another), a deduction
// (deduct_recipe_ingredients: movements and stock together, idempotent on a deduction id; it books nothing in
// the cash book, where the ingredients were booked when received)
// and a completion (complete_production_order: claimed once; deduction, logs and status together).
//
//   RecipeDraft draft{.id = m_recipeId, .name = name, .servingUnit = "phần", .ingredients = lines};
//   co_await repo->createRecipe(draft);                   // m_recipeId made when the form opened: one recipe
//   QList<StockWarning> short_ = co_await repo->checkStock(recipe, 5);
//   const bool done = co_await repo->completeProductionOrder(order, recipe);   // false: done before
//
// Units: rules/RecipeUnits.h. A line of another unit kind than its product is not deducted (printed and listed
// in the answer), costs 0, is short, and allows 0 servings.
//
// Failures: writes throw platform::AppError with a Vietnamese message ("Chưa chọn quán", the back end's
// refusals); other failures pass on as BackendError. Reads pass their failures on, except fetchSellPriceMap
// (an empty map, printed). No store: reads give empty results.
#include "core/repositories/CoreProductRepository.h"
#include "core/repositories/KeptSave.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionReports.h"
#include "platform/backend/RepositoryBase.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// The values a recipe is saved with.
struct RecipeDraft {
    QString id; // createRecipe: empty makes a new one (a form makes it once and re-sends it)
    QString name;
    // createRecipe writes both as given; updateRecipe changes them only when given.
    std::optional<QString> description;
    std::optional<QString> category;
    double servingSize = 1;
    QString servingUnit = QStringLiteral("phần");
    std::optional<QString> posProductId;      // none (or empty) unlinks the sold product
    QList<RecipeIngredientModel> ingredients; // in order; saved with new ids and their positions
};

// A line the deduction did not take.
struct SkippedIngredient {
    QString ingredientId;
    QString name;               // the product's name, or the line's ingredient name, or the id
    QString unit;               // the line's unit
    QString productUnit;        // the stock unit, for a line of another unit kind
    bool otherUnitKind = false; // else: the product is not the store's (gone)
};

// What a deduction did.
struct DeductionResult {
    bool applied = false; // false: no store, or the deduction id was applied before
    int deducted = 0;     // lines taken from stock
    double cost = 0;      // the ingredients' cost (unrounded)
    QList<SkippedIngredient> skipped;
};

class KhoProRepository : protected platform::backend::RepositoryBase {
public:
    // `client`: the device whose recipe saves, deductions and completions this repository sends (nullptr: the
    // shared client).
    explicit KhoProRepository(std::shared_ptr<CoreProductRepository> products,
                              platform::backend::BackendClient *client = nullptr);

    // ---- recipes
    // The store's recipes not hidden, newest first, with their lines in order, ingredient names and unit costs
    // (three reads whatever their number).
    QCoro::Task<QList<RecipeModel>> fetchRecipes() const;
    // The recipe among fetchRecipes, or none.
    QCoro::Task<std::optional<RecipeModel>> fetchRecipeById(QString id) const;
    // save_recipe: answers the recipe id. An ingredient or sold product not of the store is refused.
    QCoro::Task<QString> createRecipe(RecipeDraft draft) const;
    QCoro::Task<> updateRecipe(QString id, RecipeDraft draft) const;
    // Hides the recipe (its lines and production orders stay). "Không tìm thấy công thức" when the store has
    // no such recipe.
    QCoro::Task<> deleteRecipe(QString id) const;

    // ---- production orders
    // The store's orders, newest first; `date`: scheduled on its local day; `from`/`to`: scheduled on
    // [date of from, date of to).
    QCoro::Task<QList<ProductionOrderModel>> fetchProductionOrders(std::optional<QDateTime> date = std::nullopt,
                                                                   std::optional<QDateTime> from = std::nullopt,
                                                                   std::optional<QDateTime> to = std::nullopt) const;
    // Inserts a "pending" order under `id` (empty: a new one) and answers it as stored. An id already written (a
    // retry after a lost answer) is not written again: it is read back and compared (recipe, portions, day,
    // note): StoredSame or StoredDifferent with the stored order; unreadable: OutcomeUnknown.
    QCoro::Task<rows::SaveResult<ProductionOrderModel>> createProductionOrder(QString recipeId, QString recipeName, double quantity,
                                               QDateTime scheduledDate, std::optional<QString> note,
                                               QString id = QString()) const;
    // Writes the status ("done" also stamps completed_at).
    QCoro::Task<> updateProductionStatus(QString orderId, QString status) const;
    QCoro::Task<> cancelProductionOrder(QString orderId) const;

    // ---- stock
    // deduct_recipe_ingredients of `recipe.id` × `servings` (the back end reads the lines and products itself):
    // per line "reason" movements with `note` and stock, and the cost in the answer (no cash-book row;
    // `referenceId` is only checked). Lines it could not take are printed ("[KhoCN] ⚠️ …") and listed. No store:
    // nothing.
    QCoro::Task<DeductionResult> deductIngredients(QString note, QString reason, RecipeModel recipe, double servings,
                                                   std::optional<QString> referenceId = std::nullopt,
                                                   QString deductionId = QString()) const;
    // The lines short for `servings` (rules/RecipeStock.h) against the store's stock now.
    QCoro::Task<QList<StockWarning>> checkStock(RecipeModel recipe, double servings) const;
    // The servings the store's stock allows now (unrounded).
    QCoro::Task<double> getMaxServings(RecipeModel recipe) const;
    // complete_production_order: answers false when the order was done before (nothing written). "Chưa chọn
    // quán" without a store; a cancelled order is refused.
    QCoro::Task<bool> completeProductionOrder(ProductionOrderModel order, RecipeModel recipe) const;

    // ---- reads for the screens and reports
    // Product id → sell price of the store's products among `productIds`; empty (printed) on failure.
    QCoro::Task<QHash<QString, double>> fetchSellPriceMap(QStringList productIds) const;
    // Production cost per local day of logs in [from, to).
    QCoro::Task<QList<FoodCostDay>> getFoodCostByDate(QDateTime from, QDateTime to) const;
    // Consumption per ingredient and unit kind of logs in [from, to), largest cost first.
    QCoro::Task<QList<IngredientConsumption>> getIngredientConsumption(QDateTime from, QDateTime to) const;

private:
    std::shared_ptr<CoreProductRepository> m_products;
    platform::backend::BackendClient *m_client = nullptr;
};

} // namespace app
