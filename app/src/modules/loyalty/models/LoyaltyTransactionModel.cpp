/*
 * Reads one points row from JSON and keeps its time twice, as the stored text and as an instant.
 */
#include "modules/loyalty/models/LoyaltyTransactionModel.h"

#include "core/models/RowReader.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

namespace app {

LoyaltyTransactionModel LoyaltyTransactionModel::fromMap(const Json &row) {
    const RowReader r(row, "loyalty_transactions");
    // Only a check: the model has no customer field, yet a row without its customer is refused.
    r.requiredText("customer_id");
    LoyaltyTransactionModel m;
    m.id = r.requiredText("id");
    m.ptsEarned = r.number("pts_earned");
    m.ptsUsed = r.number("pts_used");
    m.note = r.optionalText("note");
    m.createdAt = r.text("created_at", QString());
    m.createdInstant = rowInstant(row, "created_at");
    return m;
}

} // namespace app
