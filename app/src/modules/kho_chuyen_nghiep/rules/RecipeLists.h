#pragma once
// What the ingredient and recipe lists show and the recipe form offers: the fixed choices, the ingredient
// status, and the searches. A search is a plain lower-cased substring test in which accents count ("bò" finds
// "Bò viên", "bo" does not): people search these lists by the dish's written name.
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::khopro {

// The form's six categories and six serving units, the line's eight units and the list's eight chips
// ("Tất cả" first), in display order.
const QStringList &recipeCategories();
const QStringList &servingUnits();
const QStringList &lineUnits();
const QStringList &categoryChips();
// `choices`, with `current` as an entry of its own at the end when it is set and not one of them (a stored value
// outside the list is shown and kept as it is; one that is an entry with its accents typed otherwise is that entry).
QStringList choicesWith(const QStringList &choices, const std::optional<QString> &current);

// "ingredient" and "semi_finished" products are ingredients.
bool isIngredientType(const QString &productType);

enum class IngredientStatus { out, low, inStock };
// Tested in this order: stock ≤ 0 out; a minimum above 0 and stock at or below it low; else in stock.
IngredientStatus ingredientStatus(double stockQty, double minStock);
QString statusText(IngredientStatus status);
QRgb statusColor(IngredientStatus status);
// The card's border takes the status colour whenever a minimum is set and the stock is at or below it.
bool borderMarked(double stockQty, double minStock);
// "Tồn: " + the stock (up to three decimals, kho::stockLine) + " " + the unit ("phần" for a product without one).
QString stockText(double stockQty, const QString &unit);
// The unit the lists and the line editor show for a product ("phần" when it has none).
QString shownUnit(const StockItem &product);

// The search of the other stock lists (`containsSearch`: letter case and accents ignored; an empty search matches).
bool nameMatches(const QString &name, const QString &search);
// The ingredients among `products` whose name matches, in the given order.
QList<StockItem> listedIngredients(const QList<StockItem> &products, const QString &search);
// The recipes whose name matches and, with a category chosen, whose category is exactly it; in the given order.
QList<RecipeModel> filteredRecipes(const QList<RecipeModel> &recipes, const QString &search,
                                   const std::optional<QString> &category);

} // namespace app::khopro
