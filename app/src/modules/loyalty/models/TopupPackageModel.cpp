/*
 * Builds a top-up package from one JSON row; the amount and the percentage must be there, the flag
 * may be missing.
 */
#include "modules/loyalty/models/TopupPackageModel.h"

#include "core/models/RowReader.h"

namespace app {

TopupPackageModel TopupPackageModel::fromMap(const Json &row) {
    const RowReader r(row, "topup_packages");
    TopupPackageModel m;
    m.id = r.requiredText("id");
    m.name = r.requiredText("name");
    m.minAmount = r.requiredNumber("min_amount");
    m.bonusPct = r.requiredNumber("bonus_pct");
    // A row without the flag counts as active.
    m.isActive = r.boolean("is_active", true);
    m.sortOrder = r.wholeNumber("sort_order");
    return m;
}

} // namespace app
