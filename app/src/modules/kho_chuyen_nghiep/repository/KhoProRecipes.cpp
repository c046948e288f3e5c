// Recipes of KhoProRepository: reading them with their lines and products, saving and hiding them.
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProReads.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "platform/errors/AppError.h"

#include <QSet>
#include <cmath>

namespace app {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

// Joins three reads in memory: the recipes, their lines by recipe_id and the products those lines
// name. Without a current store the answer is an empty list, while the writes below go through
// requireStore.
QCoro::Task<QList<RecipeModel>> readRecipes() {
    QList<RecipeModel> recipes;
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return recipes;

    QueryBuilder query = sb().from(QStringLiteral("recipes"));
    query.select()
        .eq(QStringLiteral("store_id"), rows::text(*store))
        .eq(QStringLiteral("is_deleted"), Json(false))
        .order(QStringLiteral("created_at"), OrderOptions{.ascending = false, .nullsFirst = false});
    const QList<Json> recipeRows = co_await rows::readAll(query);
    if (recipeRows.isEmpty()) co_return recipes;

    QStringList recipeIds;
    // Adds one entry per row, even an empty one, so recipeIds[i] still belongs to recipeRows[i] in
    // the last loop. Skipping a row here would hand later recipes the wrong lines.
    for (const Json &row : recipeRows) recipeIds << rows::textMember(row, "id").value_or(QString());
    const QString lines = QStringLiteral("recipe_ingredients");
    const QString all = QStringLiteral("*");
    const QString byRecipe = QStringLiteral("recipe_id");
    const QString inOrder = QStringLiteral("sort_order");
    const std::optional<QString> anyStore; // lines carry no store; their recipes are the store's
    const QList<Json> lineRows = co_await khopro::readByIds(lines, all, byRecipe, recipeIds, anyStore, inOrder);
    // The set asks for an ingredient once even when many recipes use it; lines without an
    // ingredient id add nothing to it.
    QSet<QString> ingredientIds;
    for (const Json &row : lineRows)
        if (const std::optional<QString> id = rows::textMember(row, "ingredient_id"); id && !id->isEmpty())
            ingredientIds.insert(*id);
    const QStringList productIds = ingredientIds.values();
    const QHash<QString, IngredientProduct> products = co_await khopro::readIngredientProducts(*store, productIds);

    // Lines arrive ordered by sort_order and are appended as they come, which keeps that order
    // inside each recipe: A1, B1, A2 becomes A: 1, 2 and B: 1.
    QHash<QString, QList<RecipeIngredientModel>> linesByRecipe;
    for (const Json &row : lineRows) {
        const std::optional<QString> ingredient = rows::textMember(row, "ingredient_id");
        std::optional<IngredientProduct> product;
        // A line whose product was not found is kept and built without one, so the recipe still
        // shows it.
        if (ingredient && products.contains(*ingredient)) product = products.value(*ingredient);
        linesByRecipe[rows::textMember(row, "recipe_id").value_or(QString())].append(
            RecipeIngredientModel::fromMap(row, product));
    }
    // Walks the recipe rows again to keep them newest first; a recipe without lines gets the empty
    // list that value() returns for a missing key.
    for (qsizetype i = 0; i < recipeRows.size(); ++i)
        recipes.append(RecipeModel::fromMap(recipeRows[i], linesByRecipe.value(recipeIds[i])));
    co_return recipes;
}

// Loads the full list and searches it, so one recipe costs as much as all of them. A hidden recipe
// or one of another store is not in that list and gives none.
QCoro::Task<std::optional<RecipeModel>> readRecipe(QString id) {
    const QList<RecipeModel> recipes = co_await readRecipes();
    for (const RecipeModel &r : recipes)
        if (r.id == id) co_return r;
    co_return std::nullopt;
}

// With `update`, an absent description or category is left out of the object; on create it is sent
// as null. The other keys are sent both ways, so a draft meant to change only the name must still
// carry posProductId, or the link to the sold product is cleared.
Json recipeArgs(const RecipeDraft &draft, bool update) {
    // JSON has no number for NaN or infinity, so such a value is refused before anything is sent.
    if (!std::isfinite(draft.servingSize)) throw platform::AppError(QStringLiteral("Khẩu phần không hợp lệ"));
    Json recipe = Json::object();
    recipe["name"] = rows::text(draft.name);
    if (!update || draft.description) recipe["description"] = rows::textOrNull(draft.description);
    if (!update || draft.category) recipe["category"] = rows::textOrNull(draft.category);
    recipe["serving_size"] = rows::number(draft.servingSize);
    recipe["serving_unit"] = rows::text(draft.servingUnit);
    recipe["pos_product_id"] =
        draft.posProductId && !draft.posProductId->isEmpty() ? rows::text(*draft.posProductId) : Json(nullptr);
    return recipe;
}

// The objects carry neither a line id nor a position; the order of the array is all that tells the
// order of the lines. One bad number throws and stops the whole save, since the arguments are
// built before the call.
Json lineArgs(const QList<RecipeIngredientModel> &lines) {
    Json list = Json::array();
    for (const RecipeIngredientModel &line : lines) {
        if (!std::isfinite(line.quantity) || !std::isfinite(line.yieldFactor))
            throw platform::AppError(QStringLiteral("Số lượng nguyên liệu không hợp lệ"));
        Json l = Json::object();
        l["ingredient_id"] =
            line.ingredientId && !line.ingredientId->isEmpty() ? rows::text(*line.ingredientId) : Json(nullptr);
        l["sub_recipe_id"] =
            line.subRecipeId && !line.subRecipeId->isEmpty() ? rows::text(*line.subRecipeId) : Json(nullptr);
        l["quantity"] = rows::number(line.quantity);
        l["unit"] = rows::text(line.unit);
        l["note"] = rows::textOrNull(line.note);
        l["yield_factor"] = rows::number(line.yieldFactor);
        list.push_back(std::move(l));
    }
    return list;
}

// Serves both create and update. The parameters are taken by value because the coroutine suspends
// at requireStore, and references could outlive what the caller passed.
QCoro::Task<QString> saveRecipe(QString id, RecipeDraft draft, bool update, platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    if (update && !rows::isRowId(id)) throw platform::AppError(QStringLiteral("Không tìm thấy công thức"));
    // A given id is used as it stands, so sending the same draft again aims at the same recipe;
    // only an empty id gets a new one, which the caller learns from the answer.
    const QString recipeId = id.isEmpty() ? rows::newId() : id;
    Json args = Json::object();
    args["p_id"] = rows::text(recipeId);
    args["p_store_id"] = rows::text(store);
    args["p_recipe"] = recipeArgs(draft, update);
    args["p_lines"] = lineArgs(draft.ingredients);
    co_await rows::callFunction(QStringLiteral("save_recipe"), std::move(args), client);
    co_return recipeId;
}

// Awaits the save so its errors reach the caller, and drops the id, which the caller already has.
QCoro::Task<> rewriteRecipe(QString id, RecipeDraft draft, platform::backend::BackendClient *client) {
    co_await saveRecipe(std::move(id), std::move(draft), true, client);
}

// Only sets flags: readRecipes filters on is_deleted, so the recipe leaves the lists while its row
// stays.
QCoro::Task<> hideRecipe(QString id) {
    const QString store = co_await rows::requireStore();
    const QString missing = QStringLiteral("Không tìm thấy công thức");
    if (!rows::isRowId(id)) throw platform::AppError(missing);
    Json values = Json::object();
    values["is_deleted"] = true;
    values["is_active"] = false;
    QueryBuilder query = sb().from(QStringLiteral("recipes"));
    // Asks for the ids of the updated rows, since an update that matches nothing would otherwise
    // look like success. The filter does not test is_deleted, so hiding a hidden recipe again also
    // succeeds.
    query.update(std::move(values))
        .eq(QStringLiteral("id"), rows::text(id))
        .eq(QStringLiteral("store_id"), rows::text(store))
        .select(QStringLiteral("id"));
    const Json written = co_await query.execute();
    if (!written.is_array() || written.empty()) throw platform::AppError(missing);
}

} // namespace

KhoProRepository::KhoProRepository(std::shared_ptr<CoreProductRepository> products,
                                   platform::backend::BackendClient *client)
    : m_products(std::move(products)), m_client(client) {}

QCoro::Task<QList<RecipeModel>> KhoProRepository::fetchRecipes() const { return readRecipes(); }

QCoro::Task<std::optional<RecipeModel>> KhoProRepository::fetchRecipeById(QString id) const {
    return readRecipe(std::move(id));
}

QCoro::Task<QString> KhoProRepository::createRecipe(RecipeDraft draft) const {
    // Copied out first: the order in which call arguments are initialised is not fixed, so reading
    // draft.id beside std::move(draft) could find it already moved from.
    QString id = draft.id;
    return saveRecipe(std::move(id), std::move(draft), false, m_client);
}

QCoro::Task<> KhoProRepository::updateRecipe(QString id, RecipeDraft draft) const {
    return rewriteRecipe(std::move(id), std::move(draft), m_client);
}

QCoro::Task<> KhoProRepository::deleteRecipe(QString id) const { return hideRecipe(std::move(id)); }

} // namespace app
