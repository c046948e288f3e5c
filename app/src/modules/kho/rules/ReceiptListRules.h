#pragma once
// The goods-received list's filters and card texts.
#include "modules/kho/models/PurchaseOrderModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace app::kho {

// "all", "today", "week", "month" (periods) or "cancelled" (the cancelled notes).
enum class ReceiptView { all, today, week, month, cancelled };

// Whether a note passes: the cancelled view keeps exactly the cancelled notes; otherwise a note that is not
// cancelled, of the chosen supplier (none or "": any), in the period by its parsed instant in local time:
// today = same local day; week = less than 8 whole days before `now` (a future instant passes); month = same
// local year and month. A note whose instant does not parse passes only "all".
bool passesReceiptFilter(const PurchaseOrderModel &note, ReceiptView view, const QString &supplier,
                         const QDateTime &now);
QList<PurchaseOrderModel> filterReceipts(const QList<PurchaseOrderModel> &notes, ReceiptView view,
                                         const QString &supplier, const QDateTime &now);
// The distinct non-empty supplier names in order of first appearance (cancelled notes too).
QStringList receiptSuppliers(const QList<PurchaseOrderModel> &notes);

// "07/03/2025  14:05" in local time, or "—".
QString receiptTimeText(const QString &createdAt);
// "Cà phê ×2 · Sữa ×1.3 · Đường ×5  +2 thêm"; quantities whole when whole, else up to three decimals.
QString receiptLinesText(const QList<PurchaseItemModel> &items);
QString receiptQuantityText(double quantity);

} // namespace app::kho
