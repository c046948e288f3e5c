#pragma once
// One `ban_session_items` row: an ordered line of a session, and the kitchen states a line goes through.
#include "core/models/KitchenTicketModel.h"

#include <velico/Json.h>

#include <QString>
#include <QtGlobal>
#include <optional>

namespace app::ban {

// The kitchen's words ("dang_lam", "xong", "huy") and the two of the table side.
namespace ItemStatus {
inline const QString kUnsent = QStringLiteral("chua_gui");
inline const QString kSent = QStringLiteral("da_gui");
using namespace app::KitchenStatus;
} // namespace ItemStatus

struct BanSessionItemModel {
    QString id;
    QString sessionId;
    QString productId;
    QString productName;
    double unitPrice = 0; // `unit_price`, else `price`
    double quantity = 1;
    std::optional<QString> note;
    std::optional<QString> modifiersJson;
    qint64 addedAt = 0;                          // epoch ms
    QString kitchenStatus = ItemStatus::kUnsent; // null and "pending" read as "chua_gui"
    std::optional<QString> addedBy;

    static BanSessionItemModel fromMap(const Json &row);
    // The same line with another note (a blank one gives none).
    BanSessionItemModel withNote(const std::optional<QString> &newNote) const;
    // Sent: "da_gui", "dang_lam" or "xong".
    bool isSent() const;
    bool isCancelled() const { return kitchenStatus == ItemStatus::kCancelled; }
    // The portions a line counts for: its quantity rounded up (half a portion still goes to the kitchen).
    int wholePortions() const;
    bool operator==(const BanSessionItemModel &) const = default;
};

} // namespace app::ban
