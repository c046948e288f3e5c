/*
 * Reads one stock journal row into the model; only `id` is demanded, and a missing product, reason
 * or time becomes an empty text.
 */
#include "modules/kho/models/StockMovementModel.h"

#include "core/models/RowReader.h"

namespace app {

StockMovementModel StockMovementModel::fromMap(const Json &row) {
    const RowReader r(row, "stock_movements");
    StockMovementModel m;
    m.id = r.requiredText("id");
    m.productId = r.text("product_id", QString());
    m.delta = r.number("delta");
    m.reason = r.text("reason", QString());
    m.note = r.optionalText("note");
    m.createdAt = r.text("created_at", QString());
    return m;
}

} // namespace app
