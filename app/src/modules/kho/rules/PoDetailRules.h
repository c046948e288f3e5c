#pragma once
// Texts of a goods-received note's detail page and of its cancellation.
#include "modules/kho/models/PurchaseOrderModel.h"

#include <QString>
#include <optional>

namespace app::kho {

// `_fmtDate`: the stored instant in local time as "dd/MM/yyyy HH:mm"; text that is not an instant as it is.
QString poDateText(const QString &createdAt);
// A line's second row: the quantity with its decimals ("2.5"), " × ", the unit cost cut to whole đồng and grouped
// with "," and "đ" ("2.5 × 25,000đ").
QString poLineText(const PurchaseItemModel &item);
// "Đã huỷ phiếu và hoàn kho", followed by " · Lý do: " and the reason when there is one.
QString cancelledMessage(const std::optional<QString> &reason);
// The reason typed in the dialog: trimmed, none when empty.
std::optional<QString> cancelReason(const QString &typed);
// The reason field's limit.
inline constexpr int kCancelReasonMax = 200;

} // namespace app::kho
