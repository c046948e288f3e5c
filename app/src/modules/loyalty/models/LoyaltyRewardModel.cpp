/*
 * Builds a catalogue reward from one JSON row, throwing where a required column is missing.
 */
#include "modules/loyalty/models/LoyaltyRewardModel.h"

#include "core/models/RowReader.h"

namespace app {

LoyaltyRewardModel LoyaltyRewardModel::fromMap(const Json &row) {
    const RowReader r(row, "loyalty_rewards");
    LoyaltyRewardModel m;
    m.id = r.requiredText("id");
    m.name = r.requiredText("name");
    m.ptsRequired = r.requiredNumber("pts_required");
    // Left unset when missing or null, so that no discount stays distinct from a discount of 0.
    if (row.contains("discount_amount") && !row["discount_amount"].is_null())
        m.discountAmount = r.number("discount_amount");
    return m;
}

} // namespace app
