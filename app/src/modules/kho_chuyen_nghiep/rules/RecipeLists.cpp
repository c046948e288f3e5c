/*
 * Holds the fixed choices of the recipe form and lists, rates an ingredient's stock, and filters
 * products and recipes by name and category. The choice lists are built on first use and handed
 * out by reference, so callers share one copy that lives as long as the program. ingredientStatus
 * gives the rating, and statusText and statusColor turn it into what is shown.
 */
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"

#include "core/utils/DecimalText.h"
#include "core/utils/Diacritics.h"
#include "core/utils/NameText.h"
#include "modules/kho/rules/InventoryRules.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"

namespace app::khopro {

const QStringList &recipeCategories() {
    static const QStringList list{QStringLiteral("Món chính"),   QStringLiteral("Khai vị"),
                                  QStringLiteral("Tráng miệng"), QStringLiteral("Đồ uống"),
                                  QStringLiteral("Súp & Cháo"),  QStringLiteral("Khác")};
    return list;
}

const QStringList &servingUnits() {
    static const QStringList list{QStringLiteral("phần"), QStringLiteral("tô"), QStringLiteral("đĩa"),
                                  QStringLiteral("ly"),   QStringLiteral("kg"), QStringLiteral("lít")};
    return list;
}

// Only "gram", "kg", "ml" and "lít" convert (see RecipeUnits); a line in one of the other words
// meets the stock only when the product is counted in that same word.
const QStringList &lineUnits() {
    static const QStringList list{QStringLiteral("gram"),  QStringLiteral("kg"),    QStringLiteral("ml"),
                                  QStringLiteral("lít"),   QStringLiteral("chiếc"), QStringLiteral("cái"),
                                  QStringLiteral("muỗng"), QStringLiteral("chén")};
    return list;
}

// Each category of the form is repeated here, so a category added there needs its chip here too.
// filteredRecipes does not know "Tất cả": for all recipes it must get no category, since the word
// itself would be compared as one.
const QStringList &categoryChips() {
    static const QStringList list{QStringLiteral("Tất cả"),       QStringLiteral("Món chính"),
                                  QStringLiteral("Khai vị"),      QStringLiteral("Tráng miệng"),
                                  QStringLiteral("Đồ uống"),      QStringLiteral("Súp & Cháo"),
                                  QStringLiteral("🧋 Topping"), QStringLiteral("Khác")};
    return list;
}

// With the choices "kg" and "ml", a stored "bao" gives "kg", "ml", "bao"; an unset or empty value
// adds nothing.
QStringList choicesWith(const QStringList &choices, const std::optional<QString> &current) {
    QStringList out = choices;
    if (current && !current->isEmpty() && !containsName(choices, *current)) out << *current;
    return out;
}

bool isIngredientType(const QString &productType) {
    return productType == QLatin1String("ingredient") || productType == QLatin1String("semi_finished");
}

// The order of the tests matters: stock 0 with a minimum of 5 meets both conditions and must come
// out as out, not low. Stock 5 with a minimum of 5 is low, and without a minimum any stock above 0
// is in stock.
IngredientStatus ingredientStatus(double stockQty, double minStock) {
    if (stockQty <= 0) return IngredientStatus::out;
    if (minStock > 0 && stockQty <= minStock) return IngredientStatus::low;
    return IngredientStatus::inStock;
}

QString statusText(IngredientStatus status) {
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // status; inStock leaves the switch for the return below.
    switch (status) {
    case IngredientStatus::out:
        return QStringLiteral("Hết");
    case IngredientStatus::low:
        return QStringLiteral("Sắp hết");
    case IngredientStatus::inStock:
        break;
    }
    return QStringLiteral("Còn");
}

QRgb statusColor(IngredientStatus status) {
    switch (status) {
    case IngredientStatus::out:
        return palette::red;
    case IngredientStatus::low:
        return palette::amber;
    case IngredientStatus::inStock:
        break;
    }
    return palette::green;
}

// Differs from ingredientStatus when no minimum is set: stock 0 with minimum 0 is out, yet the
// border is not marked.
bool borderMarked(double stockQty, double minStock) { return minStock > 0 && stockQty <= minStock; }

QString stockText(double stockQty, const QString &unit) { return kho::stockLine(stockQty, unit); }

QString shownUnit(const StockItem &product) { return product.unit.isEmpty() ? QStringLiteral("phần") : product.unit; }

bool nameMatches(const QString &name, const QString &search) { return containsSearch(name, search); }

QList<StockItem> listedIngredients(const QList<StockItem> &products, const QString &search) {
    QList<StockItem> out;
    for (const StockItem &p : products)
        if (isIngredientType(p.productType) && nameMatches(p.name, search)) out << p;
    return out;
}

QList<RecipeModel> filteredRecipes(const QList<RecipeModel> &recipes, const QString &search,
                                   const std::optional<QString> &category) {
    QList<RecipeModel> out;
    for (const RecipeModel &r : recipes) {
        if (!nameMatches(r.name, search)) continue;
        // A recipe without a category is compared as an empty name, so it drops out once a real
        // category is chosen.
        if (category && !sameName(r.category.value_or(QString()), *category)) continue;
        out << r;
    }
    return out;
}

} // namespace app::khopro
