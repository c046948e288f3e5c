#pragma once
// The session sheet's sensitive operations: cancelling or reducing a dish already sent to the kitchen
// (`_removeItem` / `_updateItemQty` on a sent row), cancelling the whole table (`_cancelSession`) and
// transferring it (`_transferTable`); and the side panel's forced close of a table that still holds dishes. Each asks
// its questions and the approval first; nothing is written until then, and the write itself is one back-end
// transaction, so a failure ("❌ Lỗi: …") leaves everything as it was and a success message follows only the commit.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/rules/SessionRows.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace app::ban {

struct VoidContext {
    QPointer<QWidget> sheet; // dialogs and messages show over it
    BanTableModel table;
    BanSessionModel session;
};

// A sent row: a finished dish is refused with the amber message; any other asks the reason (and the loss when
// the kitchen is cooking it), the approval, then cancels it.
QCoro::Task<> removeSentItem(VoidContext context, ShownRow row);
// A sent row down to `newQuantity`: the reason (and the loss when started), then the approval as for a
// cancellation; to zero it becomes a cancellation.
QCoro::Task<> decreaseSentItem(VoidContext context, ShownRow row, int newQuantity);
// The whole table, from the stored rows as last loaded. `setCancelling` veils the sheet while the write runs.
// True once the table was cancelled.
QCoro::Task<bool> cancelTable(VoidContext context, QList<BanSessionItemModel> items,
                              std::function<void(bool)> setCancelling);
// The floor's forced close once confirmed: the session closes; when the back end finds dishes nobody paid or
// cancelled on it, the approval is asked as for cancelling a table — and, when the kitchen has started one of them,
// "Huỷ bàn khẩn cấp?" and "Cam kết trách nhiệm" around it, the dialogs of `cancelTable` — and the session is closed
// as a cancelled table (its record, its kitchen tickets). Declining any step writes nothing. A failure shows
// "Lỗi: …" over `context`. True once the session was closed.
QCoro::Task<bool> forceCloseSession(QWidget *context, QString sessionId);
// Opens the transfer sheet for the table with the open sessions as the floor last read them; after a move the
// green "Chuyển bàn thành công!" (with a check icon when asked). True after a move.
QCoro::Task<bool> transferTable(QWidget *context, BanTableModel table, BanSessionModel session, bool withIcon);

} // namespace app::ban
