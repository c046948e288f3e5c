#pragma once
// How a recipe meets the stock, apart from the reads: the shortages for some servings and the servings the
// stock allows. `products`: the lines' ingredient products of the store by id (a line whose product is not there
// has 0 in stock).
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QHash>
#include <QList>

namespace app {

// One warning per line with an ingredient whose stock is below what `servings` take (gross quantity ×
// servings, converted into the stock unit), in line order; a line of another unit kind is always short. Lines
// of the same ingredient are compared with the whole stock each. Named by the line's ingredient name, else the
// product's, else "?".
QList<StockWarning> stockWarnings(const RecipeModel &recipe, double servings,
                                  const QHash<QString, IngredientProduct> &products);

// The smallest stock ÷ gross quantity per serving over the lines with an ingredient (lines of quantity 0 or less
// skipped; a line of another unit kind allows 0), unrounded and negative for negative stock; 0 when no line
// counts.
double maxServings(const RecipeModel &recipe, const QHash<QString, IngredientProduct> &products);

} // namespace app
