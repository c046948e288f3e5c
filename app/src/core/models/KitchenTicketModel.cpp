/*
 * Turns kitchen ticket rows and their item rows into records for the kitchen board. Both readers
 * go through RowReader, so a wrong kind in a column read there throws, while a missing optional
 * column leaves the member's default. Times are the exception: they go through optionalMs and its
 * converter instead of RowReader.
 */
#include "core/models/KitchenTicketModel.h"

#include "core/models/RowReader.h"
#include "core/utils/EpochMillis.h"

namespace app {

namespace {
// Keeps "no time" apart from a converted time, so an unset started_at does not become epoch 0.
std::optional<qint64> optionalMs(const Json &row, const char *column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return _toMs(*it);
}
} // namespace

KitchenTicketModel KitchenTicketModel::fromMap(const Json &row) {
    const RowReader r(row, "kitchen_tickets");
    KitchenTicketModel t;
    t.id = r.requiredText("id");
    t.storeId = r.requiredText("store_id");
    t.tableId = r.optionalText("table_id");
    t.tableLabel = r.optionalText("table_label");
    t.zoneId = r.optionalText("zone_id");
    t.zoneLabel = r.optionalText("zone_label");
    t.note = r.optionalText("note");
    // An empty `note` counts as present and hides `order_note`, which is then not even checked for
    // its kind.
    if (!t.note) t.note = r.optionalText("order_note");
    // The fallback is the member's own initial value, so the default is set in the struct alone;
    // `round` and the item's `quantity` work the same way.
    t.status = r.text("status", t.status);
    t.sentAt = optionalMs(row, "sent_at").value_or(0);
    t.startedAt = optionalMs(row, "started_at");
    t.doneAt = optionalMs(row, "done_at");
    t.stationCode = r.optionalText("station_code");
    t.sessionId = r.optionalText("session_id");
    t.round = r.wholeNumber("round", t.round);
    return t;
}

// Changes the status alone: startedAt and doneAt are copied as they were, even when the new status
// is cooking or done.
KitchenTicketModel KitchenTicketModel::withStatus(QString newStatus) const {
    KitchenTicketModel copy = *this;
    copy.status = std::move(newStatus);
    return copy;
}

KitchenTicketItemModel KitchenTicketItemModel::fromMap(const Json &row) {
    const RowReader r(row, "kitchen_ticket_items");
    KitchenTicketItemModel i;
    i.id = r.requiredText("id");
    i.ticketId = r.requiredText("ticket_id");
    i.productId = r.text("product_id", QString());
    i.productName = r.text("product_name", QString());
    i.quantity = r.number("quantity", i.quantity);
    i.note = r.optionalText("note");
    i.freeNote = r.optionalText("free_note");
    i.kitchenNote = r.optionalText("kitchen_note");
    i.modifiersJson = r.optionalText("modifiers_json");
    i.stationCode = r.optionalText("station_code");
    i.done = r.boolean("done", i.done);
    return i;
}

} // namespace app
