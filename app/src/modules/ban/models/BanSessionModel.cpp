/*
 * Builds a session from its row: only the id is required, guest_count falls back to the member's
 * default of 1, and a missing opened_at reaches _toMs as a null Json.
 */
#include "modules/ban/models/BanSessionModel.h"

#include "core/models/RowReader.h"
#include "core/utils/EpochMillis.h"

namespace app::ban {

BanSessionModel BanSessionModel::fromMap(const Json &row) {
    const RowReader r(row, "ban_sessions");
    BanSessionModel s;
    s.id = r.requiredText("id");
    s.tableId = r.text("table_id", QString());
    s.openedAt = _toMs(row.value("opened_at", Json()));
    s.guestCount = r.wholeNumber("guest_count", s.guestCount);
    s.waiterId = r.optionalText("waiter_id");
    return s;
}

} // namespace app::ban
