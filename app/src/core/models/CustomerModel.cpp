/*
 * Builds a customer from a `customers` row; columns that are checked but not kept can still reject
 * the row, and they are checked before the kept ones are read.
 */
#include "core/models/CustomerModel.h"

#include "core/models/RowReader.h"

namespace app {

CustomerModel CustomerModel::fromMap(const Json &row) {
    const RowReader r(row, "customers");
    for (const char *column : {"store_id", "phone", "email", "note"}) r.expectText(column);
    r.expectBoolean("is_deleted");
    CustomerModel c;
    c.id = r.requiredText("id");
    c.name = r.requiredText("name");
    c.loyaltyPts = r.number("loyalty_pts");
    c.totalSpent = r.number("total_spent");
    c.visitCount = r.wholeNumber("visit_count");
    return c;
}

} // namespace app
