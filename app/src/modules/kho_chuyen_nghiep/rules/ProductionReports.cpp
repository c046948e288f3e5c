/*
 * Folds production log rows into totals for the reports, one function by local day and one by
 * ingredient. Both look up an existing entry by linear search and append a new one when none fits.
 * Days therefore come out in the order the rows first mention them, while ingredients are sorted
 * by cost at the end.
 */
#include "modules/kho_chuyen_nghiep/rules/ProductionReports.h"

#include "core/models/RowReader.h"
#include "core/utils/EpochMillis.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"

#include <QDateTime>
#include <algorithm>

namespace app {

QList<FoodCostDay> foodCostByDay(const QList<Json> &rows) {
    QList<FoodCostDay> days;
    for (const Json &row : rows) {
        const RowReader r(row, "production_logs");
        const std::optional<qint64> ms = isoTextToMs(r.text("created_at", QString()));
        if (!ms) continue;
        // The day is taken after conversion to local time, so a log just before midnight UTC can
        // belong to the next day.
        const QString day = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date().toString(Qt::ISODate);
        const double cost = r.number("total_cost");
        const auto it = std::find_if(days.begin(), days.end(), [&](const FoodCostDay &d) { return d.day == day; });
        if (it != days.end())
            it->totalCost += cost;
        else
            days.append({day, cost});
    }
    return days;
}

QList<IngredientConsumption> ingredientConsumption(const QList<Json> &rows) {
    QList<IngredientConsumption> entries;
    for (const Json &row : rows) {
        const RowReader r(row, "production_logs");
        QString id = r.text("ingredient_id", QString());
        // Logs without an ingredient id share the key "?", and merge when their units convert.
        if (id.isEmpty()) id = QStringLiteral("?");
        const QString unit = r.text("unit", QString());
        const double qty = r.number("qty_used");
        const double cost = r.number("total_cost");
        bool added = false;
        for (IngredientConsumption &e : entries) {
            if (e.ingredientId != id) continue;
            // The first log sets the entry's unit: 500 gram followed by 1 kg gives 1500 gram. A
            // unit that does not convert moves on and may open a second entry for the same
            // ingredient.
            const std::optional<double> inEntryUnit = _convertToProductUnit(unit, e.unit, qty);
            if (!inEntryUnit) continue;
            e.totalQty += *inEntryUnit;
            e.totalCost += cost;
            added = true;
            break;
        }
        if (!added) entries.append({id, r.text("ingredient_name", QString()), unit, qty, cost});
    }
    // A stable sort keeps entries of equal cost in the order of their first log.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const IngredientConsumption &a, const IngredientConsumption &b) { return a.totalCost > b.totalCost; });
    return entries;
}

} // namespace app
