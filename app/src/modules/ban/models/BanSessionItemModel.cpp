/*
 * Reads an ordered line from its row and answers questions about it from the stored status and
 * quantity. The older spellings of a row are settled once in fromMap, so isSent can compare
 * against the ItemStatus words alone.
 */
#include "modules/ban/models/BanSessionItemModel.h"

#include "core/models/RowReader.h"
#include "core/utils/EpochMillis.h"

#include <cmath>
#include <limits>

namespace app::ban {

BanSessionItemModel BanSessionItemModel::fromMap(const Json &row) {
    const RowReader r(row, "ban_session_items");
    BanSessionItemModel i;
    i.id = r.requiredText("id");
    i.sessionId = r.text("session_id", QString());
    i.productId = r.text("product_id", QString());
    i.productName = r.text("product_name", QString());
    i.unitPrice = r.number("unit_price", r.number("price", 0));
    i.quantity = r.number("quantity", i.quantity);
    i.note = r.optionalText("note");
    i.modifiersJson = r.optionalText("modifiers_json");
    i.addedAt = _toMs(row.value("added_at", Json()));
    const QString status = r.text("kitchen_status", ItemStatus::kUnsent);
    // "pending" is folded into the unsent word here; any other status is kept as it stands, even
    // one ItemStatus does not list.
    i.kitchenStatus = status == QLatin1String("pending") ? ItemStatus::kUnsent : status;
    i.addedBy = r.optionalText("added_by");
    return i;
}

BanSessionItemModel BanSessionItemModel::withNote(const std::optional<QString> &newNote) const {
    BanSessionItemModel copy = *this;
    // Text of spaces alone clears the note, but a note that is kept is stored untrimmed.
    copy.note = newNote && !newNote->trimmed().isEmpty() ? newNote : std::nullopt;
    return copy;
}

bool BanSessionItemModel::isSent() const {
    return kitchenStatus == ItemStatus::kSent || kitchenStatus == ItemStatus::kCooking ||
           kitchenStatus == ItemStatus::kDone;
}

// Rounds up, so 0.5 counts as 1 and 2.1 as 3; zero, negative, NaN and infinite quantities count as
// 0.
int BanSessionItemModel::wholePortions() const {
    if (!std::isfinite(quantity) || quantity <= 0) return 0;
    const double up = std::ceil(quantity);
    // The limit is checked before the cast because converting a double beyond the int range is
    // undefined behaviour.
    return up >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(up);
}

} // namespace app::ban
