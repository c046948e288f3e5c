/*
 * Turns one JSON `customers` row into the loyalty module's customer value and refuses a row whose
 * columns hold the wrong kind of value.
 */
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

#include "core/models/RowReader.h"

namespace app {

LoyaltyCustomerModel LoyaltyCustomerModel::fromMap(const Json &row) {
    const RowReader r(row, "customers");
    // Checked for their kind ahead of the reads; `store_id` and `is_deleted` have no field in the
    // model.
    for (const char *column : {"store_id", "email", "note", "bonus_expires_at"}) r.expectText(column);
    r.expectBoolean("is_deleted");
    LoyaltyCustomerModel c;
    c.id = r.requiredText("id");
    c.name = r.requiredText("name");
    c.phone = r.optionalText("phone");
    c.email = r.optionalText("email");
    c.note = r.optionalText("note");
    c.loyaltyPts = r.number("loyalty_pts");
    c.totalSpent = r.number("total_spent");
    c.visitCount = r.wholeNumber("visit_count");
    c.realBalance = r.number("real_balance");
    c.bonusBalance = r.number("bonus_balance");
    // number() reads a missing or null column as 0, which here would mean a cap of 0 percent
    // instead of no cap.
    if (row.contains("bonus_cap_pct") && !row["bonus_cap_pct"].is_null()) c.bonusCapPct = r.number("bonus_cap_pct");
    c.bonusExpiresAt = rowInstant(row, "bonus_expires_at");
    return c;
}

} // namespace app
