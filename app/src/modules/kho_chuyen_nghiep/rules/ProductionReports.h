#pragma once
// The production reports' arithmetic over `production_logs` rows.
#include <velico/Json.h>

#include <QList>
#include <QString>

namespace app {

// The cost of one local calendar day.
struct FoodCostDay {
    QString day; // "yyyy-MM-dd" of the device's local calendar
    double totalCost = 0;

    bool operator==(const FoodCostDay &) const = default;
};

// One ingredient's consumption in one unit kind.
struct IngredientConsumption {
    QString ingredientId; // "?" when the logs have none
    QString ingredientName;
    QString unit; // the unit of its first log; the others are converted into it
    double totalQty = 0;
    double totalCost = 0;

    bool operator==(const IngredientConsumption &) const = default;
};

// Rows with `total_cost` and `created_at`: summed per local day of their instant, days in the order they first
// appear (rows whose instant does not parse are left out).
QList<FoodCostDay> foodCostByDay(const QList<Json> &rows);

// Rows with `ingredient_id`, `ingredient_name`, `qty_used`, `unit`, `total_cost`: grouped by ingredient, and
// within one ingredient by unit kind (0.5 "kg" and 200 "gram" add up to 0.7 "kg"; "cái" stays apart from "kg"),
// the costs added; largest cost first.
QList<IngredientConsumption> ingredientConsumption(const QList<Json> &rows);

} // namespace app
