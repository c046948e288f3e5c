/*
 * Turns a category row into a model, checking more columns than it keeps so that a malformed row
 * fails early.
 */
#include "modules/finance/models/FinanceCategoryModel.h"

#include "core/models/RowReader.h"

namespace app {

FinanceCategoryModel FinanceCategoryModel::fromMap(const Json &row) {
    const RowReader r(row, "finance_categories");
    (void)r.requiredText("type");
    r.expectText("icon");
    r.expectText("color");
    r.expectBoolean("is_system");
    return {r.requiredText("id"), r.requiredText("name")};
}

} // namespace app
