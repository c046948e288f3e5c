// Recipe units, line costs, shortages, servings and the production reports, apart from the back end.
#include "UnitConversionCases.h"

#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionReports.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeStock.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The two prices are separate because costs prefer the latest one and fall back to the average
// when it is 0. Both default to 0, for tests where just the stock matters.
IngredientProduct ingredient(QString id, QString unit, double stock, double latest = 0, double average = 0,
                             QString name = QStringLiteral("NL")) {
    IngredientProduct p;
    p.id = id;
    p.name = name;
    p.unit = unit;
    p.stockQty = stock;
    p.costPriceLatest = latest;
    p.costPrice = average;
    return p;
}

// A line as the recipe reader builds it, priced from `product` (none: not found).
RecipeIngredientModel line(QString ingredientId, double qty, QString unit, double yield,
                           const std::optional<IngredientProduct> &product) {
    // Goes through fromMap() instead of setting fields, so the unit cost and the ingredient name
    // are derived by the same reader the app uses. A product of nullopt stands for an ingredient
    // that was not found.
    Json row = Json::object();
    row["id"] = "l-" + ingredientId.toStdString();
    row["recipe_id"] = "r1";
    row["ingredient_id"] = ingredientId.toStdString();
    row["quantity"] = qty;
    row["unit"] = unit.toStdString();
    row["yield_factor"] = yield;
    return RecipeIngredientModel::fromMap(row, product);
}

} // namespace

TEST(RecipeRules, UnitsConvertOnlyWithinOneKind) {
    for (const auto &c : stockcases::unitConversionCases()) {
        const std::optional<double> got =
            _convertToProductUnit(QString::fromUtf8(c.from), QString::fromUtf8(c.to), c.quantity);
        // An assertion rather than an expectation: the comparison below dereferences c.expected,
        // and that is valid only once both sides are known to hold a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.from << " → " << c.to;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.from << " → " << c.to;
        }
    }
    // The product's own unit wins. An empty unit and an absent one are treated alike, and both
    // give way to the unit of the line.
    EXPECT_EQ(stockUnitOf(QStringLiteral("kg"), QStringLiteral("gram")), QStringLiteral("kg"));
    EXPECT_EQ(stockUnitOf(QString(), QStringLiteral("gram")), QStringLiteral("gram"));
    EXPECT_EQ(stockUnitOf(std::nullopt, QStringLiteral("ml")), QStringLiteral("ml"));
}

TEST(RecipeRules, LineCostsBringBothSidesToOneUnitAndOtherKindsCostNothing) {
    const IngredientProduct beef = ingredient("beef", "kg", 1, 0, 150000); // latest 0: the average, 150 per gram
    const IngredientProduct cups = ingredient("cups", "cái", 10, 2000);
    const IngredientProduct kgUpper = ingredient("kgU", "Kg", 10, 1000); // "Kg" is a word of its own
    // unitCost is per small unit, so a price of 150000 per kg becomes 150 per gram. The quantity
    // is divided by the yield: 0.2 kg at yield 0.8 needs 0.25 kg, or 250 gram, which costs 37500.
    // For the cups, 2 / 0.5 = 4 pieces at 2000 cost 8000.
    struct Case {
        RecipeIngredientModel l;
        double unitCost, cost;
    } cases[] = {
        {line("beef", 0.2, "kg", 0.8, beef), 150, 37500},
        {line("beef", 200, "gram", 1, beef), 150, 30000},
        {line("beef", 200, "gram", 0, beef), 150, 30000}, // yield 0 or below: the plain quantity
        {line("beef", 1, "cái", 1, beef), 150, 0},        // another kind: 0
        {line("cups", 2, "cái", 0.5, cups), 2000, 8000},
        {line("kgU", 3, "Kg", 1, kgUpper), 1000, 3000},   // not divided by 1000
        {line("gone", 5, "gram", 1, std::nullopt), 0, 0}, // no product: no name, 0
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(c.l.unitCost, c.unitCost) << c.l.id.toStdString();
        EXPECT_NEAR(c.l.lineCost(), c.cost, 1e-6) << c.l.id.toStdString() << " " << c.l.unit.toStdString();
    }
    // Index 6 is the line without a product. Its name stays absent rather than empty, so callers
    // can tell that nothing was found.
    EXPECT_EQ(cases[6].l.ingredientName, std::nullopt);
    EXPECT_EQ(cases[0].l.ingredientName, QStringLiteral("NL"));

    // An empty product unit counts in the line's unit: per gram when the line is in "kg".
    const RecipeIngredientModel noUnit = line("bare", 0.2, "kg", 1, ingredient("bare", "", 5, 100000));
    // The price of 100000 is taken as per kg, giving 100 per gram, and 0.2 kg is 200 gram: 200 ×
    // 100 = 20000.
    EXPECT_DOUBLE_EQ(noUnit.unitCost, 100);
    EXPECT_NEAR(noUnit.lineCost(), 20000, 1e-6);

    RecipeModel recipe;
    // Lines that cost nothing are mixed in on purpose: 37500 + 30000 from the beef, 0 from the
    // line in another unit kind and 0 from the missing product make 67500.
    recipe.ingredients = {cases[0].l, cases[1].l, cases[3].l, cases[6].l};
    recipe.ingredients.append(RecipeIngredientModel{}); // no ingredient: adds nothing
    EXPECT_NEAR(recipe.costPerServing(), 67500, 1e-6);
}

TEST(RecipeRules, ShortagesAndServingsFollowTheSameUnitRule) {
    // The map is keyed by ingredient id and holds stock in each product's own unit. "bare" has no
    // unit, so its 300 is read in the unit of the recipe line, and "neg" is already below zero.
    const QHash<QString, IngredientProduct> stock{
        {"beef", ingredient("beef", "kg", 0.5, 0, 0, "Thịt bò")},
        {"flour", ingredient("flour", "kg", 1)},
        {"cups", ingredient("cups", "cái", 20, 0, 0, "Ly")},
        {"bare", ingredient("bare", "", 300)},
        {"neg", ingredient("neg", "gram", -100)},
    };
    RecipeModel r;
    r.ingredients = {line("beef", 600, "gram", 1, stock["beef"]), line("cups", 1, "kg", 1, stock["cups"]),
                     line("flour", 100, "gram", 1, stock["flour"]), line("bare", 200, "gram", 1, stock["bare"])};
    r.ingredients[1].ingredientName = std::nullopt; // named by the product then

    // For one serving, beef needs 0.6 kg of the 0.5 in stock. Flour needs 0.1 of 1 kg and "bare"
    // 200 of 300, so neither is listed. The warnings keep the order of the recipe lines.
    const QList<StockWarning> one = stockWarnings(r, 1, stock);
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0].name, QString::fromUtf8("Thịt bò"));
    // The amount needed is given in the product's unit, so the line's 600 gram appears as 0.6
    // beside the 0.5 kg available.
    EXPECT_NEAR(one[0].needed, 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(one[0].available, 0.5);
    EXPECT_EQ(one[0].unit, QStringLiteral("kg"));
    EXPECT_FALSE(one[0].otherUnitKind);
    EXPECT_EQ(one[1].name, QStringLiteral("Ly")); // a "kg" line of a "cái" product is always short
    EXPECT_TRUE(one[1].otherUnitKind);
    // With different kinds no conversion exists, so the warning carries both units: the line's and
    // the product's.
    EXPECT_EQ(one[1].lineUnit, QStringLiteral("kg"));
    EXPECT_EQ(one[1].unit, QString::fromUtf8("cái"));
    // At two servings beef needs 1.2 kg and "bare" needs 400 of 300, while flour at 0.2 of 1 kg is
    // still enough. The cups line is listed whatever the number of servings.
    EXPECT_EQ(stockWarnings(r, 2, stock).size(), 3); // 200 gram of "bare" (counted in gram) now short too

    // Servings: 1 kg at 120 gram per serving and yield 0.8 allows 1 / 0.15.
    RecipeModel flour;
    // The cups line has quantity 0, so it must neither limit the result nor cause a division by
    // zero. The result is a fraction, about 6.67, and is not rounded down.
    flour.ingredients = {line("flour", 120, "gram", 0.8, stock["flour"]), line("cups", 0, "cái", 1, stock["cups"])};
    EXPECT_NEAR(maxServings(flour, stock), 1 / 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(maxServings(RecipeModel{}, stock), 0); // no lines
    RecipeModel mixed = flour;
    // One line that cannot be converted brings the whole recipe to 0, although the flour alone
    // would allow more than six servings.
    mixed.ingredients.append(line("cups", 1, "gram", 1, stock["cups"])); // another kind allows none
    EXPECT_DOUBLE_EQ(maxServings(mixed, stock), 0);
    RecipeModel negative;
    negative.ingredients = {line("neg", 50, "gram", 1, stock["neg"])};
    // The result is not held at zero: −100 gram at 50 gram per serving gives −2, so callers have
    // to expect negative numbers.
    EXPECT_DOUBLE_EQ(maxServings(negative, stock), -2);
    RecipeModel missing;
    missing.ingredients = {line("gone", 10, "gram", 1, std::nullopt)};
    EXPECT_DOUBLE_EQ(maxServings(missing, stock), 0);
    // value(0) gives a default warning when the list is empty, so a missing entry fails this check
    // instead of stopping the run on a bad index.
    EXPECT_EQ(stockWarnings(missing, 1, stock).value(0).name, QStringLiteral("?"));
}

TEST(RecipeRules, ReportsKeyCostsByLocalDayAndAddOnlyWithinOneUnitKind) {
    // Asia/Ho_Chi_Minh (UTC+7): 06:30 local on the 14th is 23:30 UTC on the 13th.
    const QList<Json> logs{
        Json{{"total_cost", 100000}, {"created_at", "2025-03-13T23:30:00+00:00"}},
        Json{{"total_cost", 50000}, {"created_at", "2025-03-14T16:59:00Z"}}, // 23:59 local, the 14th
        Json{{"total_cost", 20000}, {"created_at", "2025-03-14T17:00:00Z"}}, // 00:00 local, the 15th
        Json{{"total_cost", 1}, {"created_at", "not a time"}},
    };
    // The first two logs share a local day, 100000 + 50000 = 150000, although their UTC dates
    // differ. The log with the unreadable time adds to no day, and the days come out oldest first.
    const QList<FoodCostDay> days = foodCostByDay(logs);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0], (FoodCostDay{"2025-03-14", 150000}));
    EXPECT_EQ(days[1], (FoodCostDay{"2025-03-15", 20000}));

    // Three rows share the id "beef" but not a unit kind, so they must end up as two entries. The
    // last row has neither an id nor a name.
    const QList<Json> used{
        Json{{"ingredient_id", "beef"},
             {"ingredient_name", "Bò"},
             {"qty_used", 0.5},
             {"unit", "kg"},
             {"total_cost", 50000}},
        Json{{"ingredient_id", "beef"},
             {"ingredient_name", "Bò"},
             {"qty_used", 200},
             {"unit", "gram"},
             {"total_cost", 20000}},
        Json{{"ingredient_id", "beef"}, {"ingredient_name", "Bò"}, {"qty_used", 2}, {"unit", "cái"}, {"total_cost", 0}},
        Json{{"ingredient_id", nullptr},
             {"ingredient_name", ""},
             {"qty_used", 1},
             {"unit", "phần"},
             {"total_cost", 90000}},
    };
    const QList<IngredientConsumption> entries = ingredientConsumption(used);
    ASSERT_EQ(entries.size(), 3);
    // The row without an id is filed under "?" so that its cost is not lost. The expected order
    // agrees with falling cost: 90000, 70000, 0.
    EXPECT_EQ(entries[0].ingredientId, QStringLiteral("?"));
    EXPECT_EQ(entries[1].unit, QStringLiteral("kg"));
    // 200 gram is converted to the kg of the first row before adding: 0.5 + 0.2 = 0.7. The "cái"
    // row cannot be converted and keeps an entry of its own.
    EXPECT_NEAR(entries[1].totalQty, 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(entries[1].totalCost, 70000);
    EXPECT_EQ(entries[2].unit, QString::fromUtf8("cái"));
    EXPECT_DOUBLE_EQ(entries[2].totalQty, 2);
}
