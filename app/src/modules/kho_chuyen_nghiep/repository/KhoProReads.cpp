/*
 * Reads table rows by a list of ids and builds ingredient products from them. readByIds splits the
 * list into batches, awaits them one after another and joins the rows; readIngredientProducts uses
 * it and indexes the result by product id. An id without a row is simply absent from the result,
 * so callers must handle a missing key.
 */
#include "modules/kho_chuyen_nghiep/repository/KhoProReads.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/RepositoryBase.h"

namespace app::khopro {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {
constexpr int kIdsPerRead = 150; // ids per "in" filter, well inside the address limit
}

QCoro::Task<QList<Json>> readByIds(QString table, QString columns, QString column, QStringList ids,
                                   std::optional<QString> store, QString orderColumn) {
    QList<Json> found;
    // 400 ids give three requests, of 150, 150 and 100; mid stops at the end of the list. An empty
    // list sends none.
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerRead) {
        Json batch = Json::array();
        for (const QString &id : ids.mid(start, kIdsPerRead)) batch.push_back(rows::text(id));
        QueryBuilder query = sb().from(table);
        query.select(columns).in(column, batch);
        if (store) query.eq(QStringLiteral("store_id"), rows::text(*store));
        // The order holds within a batch. Across more than 150 ids the joined list is not sorted
        // as a whole.
        if (!orderColumn.isEmpty()) query.order(orderColumn, OrderOptions{.ascending = true, .nullsFirst = false});
        const QList<Json> rowsRead = co_await rows::readAll(query);
        found << rowsRead;
    }
    co_return found;
}

QCoro::Task<QHash<QString, IngredientProduct>> readIngredientProducts(QString store, QStringList ids) {
    QHash<QString, IngredientProduct> products;
    if (ids.isEmpty()) co_return products;
    const QList<Json> found = co_await readByIds(QStringLiteral("products"),
                                                 QStringLiteral("id,name,unit,cost_price_latest,cost_price,stock_qty"),
                                                 QStringLiteral("id"), ids, store, QString());
    for (const Json &row : found) {
        const RowReader r(row, "products");
        IngredientProduct p;
        // A row without an id fails the read, since it could not be indexed; name and unit fall
        // back to empty text.
        p.id = r.requiredText("id");
        p.name = r.text("name", QString());
        p.unit = r.text("unit", QString());
        p.costPriceLatest = r.number("cost_price_latest");
        p.costPrice = r.number("cost_price");
        p.stockQty = r.number("stock_qty");
        products.insert(p.id, p);
    }
    co_return products;
}

} // namespace app::khopro
