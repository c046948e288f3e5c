#pragma once
// Reads the recipe repository's operations share.
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <velico/Json.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::khopro {

// `columns` of the rows of `table` whose `column` is one of `ids` (of `store` when given), in batches that keep
// the address short, ordered by `orderColumn` ascending when given.
QCoro::Task<QList<Json>> readByIds(QString table, QString columns, QString column, QStringList ids,
                                   std::optional<QString> store, QString orderColumn);

// The store's products among `ids` as ingredients (name, unit, costs, stock), by id.
QCoro::Task<QHash<QString, IngredientProduct>> readIngredientProducts(QString store, QStringList ids);

} // namespace app::khopro
