/*
 * Carries out the table actions that undo or move what was ordered: cancelling or reducing a sent
 * dish, cancelling a table, force-closing a session and moving a session to another table. The
 * voiding actions gather their answers first (reason, approval and, for a started table, a
 * commitment) and then make one repository call; a declined step ends the action before that call.
 * After such a write the affected providers are invalidated so that their readers fetch again.
 * Failures are caught here and shown as messages, except in a move, where they pass to the
 * transfer sheet. Dialogs take time, so the widget they hang on is tested again before it is
 * reused.
 */
#include "modules/ban/screens/voids/SessionVoids.h"

#include "core/providers/DashboardProviders.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/rules/VoidRules.h"
#include "modules/ban/screens/RefusalText.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/ban/screens/voids/ReasonDialog.h"
#include "modules/ban/screens/voids/TransferTableSheet.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace app::ban {

using platform::state::ProviderContainer;

namespace {

// A null context shows nothing, so callers can report after a wait without testing the sheet
// themselves.
void notice(QWidget *context, const QString &text, QRgb color, int ms) {
    if (!context) return;
    platform::ui::SnackOptions options;
    options.background = AppColors::color(color);
    options.durationMs = ms;
    platform::ui::Snack::show(context, text, options);
}

// Errors stay for five seconds, longer than the messages of success, and refusalText supplies
// their wording.
void failed(QWidget *context, std::exception_ptr error) {
    notice(context, QStringLiteral("❌ Lỗi: ") + refusalText(error), AppColors::tables::occupied, 5000);
}

QString quoted(const QString &name) { return QStringLiteral("\"") + name + QStringLiteral("\""); }

// The cancellation itself, after the reason and the approval.
QCoro::Task<> executeCancel(VoidContext context, ShownRow row, QString reason, TableApproval approval, bool loss) {
    // The shown line may stand for several stored rows; their ids go out in one call, so one
    // answer covers the whole line. The providers are invalidated after success alone: a failed
    // call shows its error and leaves them as they were.
    const QString sessionId = context.session.id;
    const QString request = rows::newId();
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        co_await repo->cancelSessionItem(request, row.storedIds, reason, loss, approval.approvalId);
        qInfo().noquote() << "[Ban] ✅ void log CANCEL inserted";
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qInfo().noquote() << "[Ban] _executeCancelItem err: " + refusalText(error);
        failed(context.sheet, error);
        co_return;
    }
    ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    ProviderContainer::instance().invalidate(todayVoidStatsProvider);
    notice(context.sheet,
           QStringLiteral("❌ Đã huỷ ") + quoted(row.item.productName) + QStringLiteral(" — bếp đã được thông báo"),
           AppColors::tables::occupied, 2000);
}

// The row with the kitchen state its stored rows have now: the kitchen may have started or finished the dish on
// another device since the sheet last read it. A finished row makes the line finished, a started one started. The
// row as shown when the read fails; none, said on the sheet, when every stored row of it has been cancelled meanwhile.
QCoro::Task<std::optional<ShownRow>> currentRow(VoidContext context, ShownRow row) {
    const QString sessionId = context.session.id;
    QList<BanSessionItemModel> items;
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        // Read straight from the repository rather than through sessionItemsProvider, whose value
        // may be as old as what the sheet shows.
        items = co_await repo->getSessionItems(sessionId);
    } catch (...) {
        qInfo().noquote() << "[Ban] current item state err: " + refusalText(std::current_exception());
        // A failed read does not stop the action: it goes on with the state the sheet showed.
        co_return row;
    }
    QStringList states;
    // Rows cancelled meanwhile are left out, so they cannot decide the state of what remains. A
    // line with one cancelled and one cooking row counts as cooking.
    for (const BanSessionItemModel &item : items)
        if (row.storedIds.contains(item.id) && item.kitchenStatus != ItemStatus::kCancelled)
            states << item.kitchenStatus;
    if (states.isEmpty()) {
        failed(context.sheet, std::make_exception_ptr(platform::AppError(QStringLiteral("Món này đã được huỷ"))));
        co_return std::nullopt;
    }
    // Later assignments win, which sets the ranking: done over cooking, cooking over the first
    // state found. A line whose rows are cooking, done and cooking becomes done, so the strictest
    // rule applies to the whole line.
    QString now = states.first();
    if (states.contains(ItemStatus::kCooking)) now = ItemStatus::kCooking;
    if (states.contains(ItemStatus::kDone)) now = ItemStatus::kDone;
    // The kitchen state is the one field brought up to date; quantity and stored ids remain those
    // of the row the user tapped.
    if (now != row.item.kitchenStatus) {
        row.item.kitchenStatus = now;
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId)); // the sheet shows it too
    }
    co_return row;
}

// The loss choice of an answer: the box where the dialog showed one, else its start value, on.
bool lossChoice(const ReasonDialogSetup &setup, const ReasonAnswer &answer) {
    // An empty checkText means the question was not put, and the result is true; ReasonAnswer
    // reports false in that case, so reading ticked alone would turn "not asked" into "no loss".
    // With the box shown, its tick decides.
    return setup.checkText.isEmpty() || answer.ticked;
}

// Holds what the two dish dialogs share. checkText is left empty, so a caller that wants the loss
// question has to set it.
ReasonDialogSetup itemSetup(const QString &objectName) {
    ReasonDialogSetup setup;
    setup.objectName = objectName;
    setup.choices = itemVoidReasons();
    setup.cancelLabel = QStringLiteral("Không");
    return setup;
}

} // namespace

// Cancels a whole sent line. The order is: fresh kitchen state, reason, approval, write. The state
// comes first because it decides whether cancelling is possible and what the dialog asks.
QCoro::Task<> removeSentItem(VoidContext context, ShownRow shown) {
    const std::optional<ShownRow> current = co_await currentRow(context, shown);
    if (!current) co_return;
    const ShownRow row = *current;
    const BanSessionItemModel item = row.item;
    // A finished dish is turned away before any question is put. The test uses the state just
    // read, so a dish finished on another device since the sheet was drawn is caught too.
    if (item.kitchenStatus == ItemStatus::kDone) {
        notice(context.sheet,
               QStringLiteral("⚠️ Món ") + quoted(item.productName) +
                   QStringLiteral(" bếp đã xong, không thể xoá."),
               AppColors::tables::cooking, 4000);
        co_return;
    }
    const bool cooking = item.kitchenStatus == ItemStatus::kCooking;
    ReasonDialogSetup setup = itemSetup(QStringLiteral("cancelItemDialog"));
    setup.title = QStringLiteral("Huỷ món?");
    setup.accent = AppColors::tables::occupied;
    setup.lines = {
        (cooking ? QStringLiteral("⚠️ Bếp đang làm món này!") : QStringLiteral("📋 Món đã gửi bếp")) +
        QStringLiteral("\nBếp sẽ thấy thông báo huỷ.")};
    setup.choicesLabel = QStringLiteral("Lý do huỷ *");
    // Finished dishes have already been turned away, so cooking is the one started state left that
    // calls for the loss question.
    if (cooking) {
        setup.checkText = QStringLiteral("Trừ kho nguyên liệu (hao hụt)");
        setup.checkStartsTicked = true;
    }
    setup.confirmLabel = QStringLiteral("Huỷ món");
    setup.confirmColor = AppColors::tables::occupied;
    if (!context.sheet) co_return;
    // The setup is passed as a copy because lossChoice reads it again once the answer is there.
    const std::optional<ReasonAnswer> answer = co_await ReasonDialog::ask(context.sheet, setup);
    // The sheet may have closed while the dialog was open, and the approval needs it as its
    // context.
    if (!answer || !context.sheet) co_return;
    const std::optional<TableApproval> approval = co_await verifyManagerApproval(context.sheet);
    if (!approval) co_return;
    co_await executeCancel(context, row, answer->reason, *approval, lossChoice(setup, *answer));
}

// newQuantity is the quantity to be left, not the number to take away. What is left decides the
// road: a line of 3 set to 2 is reduced, while a line of 1 set to 0 is handed to executeCancel as
// a full cancellation.
QCoro::Task<> decreaseSentItem(VoidContext context, ShownRow shown, int newQuantity) {
    const std::optional<ShownRow> current = co_await currentRow(context, shown);
    if (!current) co_return;
    const ShownRow row = *current;
    const BanSessionItemModel item = row.item;
    qInfo().noquote() << "[BAN-TEST] _updateItemQty: " + item.productName + " newQty=" + QString::number(newQuantity) +
                             " status=" + item.kitchenStatus;
    // Anything below 1 counts as a cancellation, so a negative quantity does not reach
    // reduceSentItem.
    const bool toZero = newQuantity < 1;
    ReasonDialogSetup setup = itemSetup(QStringLiteral("decreaseItemDialog"));
    setup.title = toZero ? QStringLiteral("Huỷ món?") : QStringLiteral("Giảm số lượng?");
    setup.icon = toZero ? QStringLiteral("cancel") : QStringLiteral("edit");
    setup.accent = toZero ? AppColors::tables::occupied : AppColors::warmOrange;
    setup.summaryName = item.productName;
    // The old quantity is the one the sheet showed, since currentRow refreshes the kitchen state
    // alone; the message at the end uses the same figure.
    setup.summaryLine = decreaseSummary(item.quantity, newQuantity);
    setup.choicesLabel = QStringLiteral("Lý do *");
    if (kitchenStarted(item.kitchenStatus)) {
        setup.checkText = QStringLiteral("Trừ kho nguyên liệu (hao hụt)");
        setup.checkStartsTicked = true;
    }
    setup.confirmLabel = QStringLiteral("Xác nhận");
    setup.confirmColor = setup.accent;
    if (!context.sheet) co_return;
    const std::optional<ReasonAnswer> answer = co_await ReasonDialog::ask(context.sheet, setup);
    if (!answer || !context.sheet) co_return;
    // Any decrease of a sent dish voids part of it: approved as a cancellation is.
    const std::optional<TableApproval> approval = co_await verifyManagerApproval(context.sheet);
    if (!approval) co_return;
    // The title and accent were already those of a cancellation, and executeCancel does its own
    // error handling, invalidation and message, so nothing may follow it here.
    if (toZero) {
        co_await executeCancel(context, row, answer->reason, *approval, lossChoice(setup, *answer));
        co_return;
    }
    const QString sessionId = context.session.id;
    const QString request = rows::newId();
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        const bool loss = lossChoice(setup, *answer);
        // The stored ids go along with the total to be left for the line; this code does not
        // decide which stored row gives up the difference.
        co_await repo->reduceSentItem(request, row.storedIds, newQuantity, answer->reason, loss, approval->approvalId);
        qInfo().noquote() << "[Ban] ✅ void audit log REDUCE_QTY inserted";
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qInfo().noquote() << "[Ban] ❌ reduce_qty FAIL: " + refusalText(error);
        failed(context.sheet, error);
        co_return;
    }
    // Reached after a successful write: the session's items and today's void figures have both
    // changed.
    ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    ProviderContainer::instance().invalidate(todayVoidStatsProvider);
    notice(context.sheet, decreaseDoneText(item.productName, item.quantity, newQuantity), AppColors::warmOrange, 3000);
}

namespace {

// "Huỷ bàn khẩn cấp?": true only for "Tiếp tục".
QCoro::Task<bool> confirmEmergency(QWidget *context) {
    auto *dialog = new platform::ui::AlertDialog;
    dialog->setObjectName(QStringLiteral("emergencyCancelDialog"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(content);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), AppColors::color(AppColors::tables::occupied), 26));
    title->addWidget(icon);
    auto *heading = new QLabel(QStringLiteral("Huỷ bàn khẩn cấp?"), content);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800; color: %1;")
                               .arg(AppColors::css(AppColors::tables::occupied)));
    title->addWidget(heading, 1);
    col->addLayout(title);
    auto *body =
        new QLabel(QStringLiteral("Cảnh báo cực kỳ quan trọng:\nBàn này đã có món đang chế biến hoặc đã nấu xong! "
                                  "Việc huỷ bàn sẽ gây thất thoát chi phí & hao phí nguyên liệu chế biến.\n\n"
                                  "Bạn có thực sự muốn tiếp tục?"),
                   content);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(body);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Không"), std::any(false));
    dialog->addAction(QStringLiteral("Tiếp tục"), std::any(true), platform::ui::AlertDialog::Destructive,
                      AppColors::color(AppColors::tables::occupied));
    // Closing without an answer leaves the value empty, the cast gives null and the result is
    // false, so going on takes an explicit "Tiếp tục".
    const std::any answer = co_await platform::ui::showDialog(context, dialog);
    const bool *yes = std::any_cast<bool>(&answer);
    co_return yes && *yes;
}

// Keeps the approval and the commitment text together, so a caller gets both or, through the
// optional around it, neither.
struct CookingRoad {
    TableApproval approval;
    QString commitment;
};

// The stricter road of a table the kitchen has started: "Huỷ bàn khẩn cấp?", the approval, then "Cam kết trách
// nhiệm" naming the approver. None when a step is declined; nothing is written here.
QCoro::Task<std::optional<CookingRoad>> askCookingRoad(QPointer<QWidget> context) {
    // The guarded pointer is taken by value and so lives in the coroutine's frame. It is tested
    // after a wait wherever a further dialog has to open over it.
    if (!context) co_return std::nullopt;
    const bool go = co_await confirmEmergency(context);
    if (!go || !context) co_return std::nullopt;
    // The approval comes before the commitment because the next dialog prints the approver's name;
    // an approver without a name is shown as "Quản lý".
    const std::optional<TableApproval> approval = co_await verifyManagerApproval(context);
    if (!approval || !context) co_return std::nullopt;
    ReasonDialogSetup setup;
    setup.objectName = QStringLiteral("commitmentDialog");
    setup.title = QStringLiteral("Cam kết trách nhiệm");
    setup.icon = QStringLiteral("gavel");
    setup.accent = AppColors::tables::occupied;
    setup.redTitle = true;
    setup.lines = {QStringLiteral("Quản lý: ") +
                       (approval->name.isEmpty() ? QStringLiteral("Quản lý") : approval->name),
                   QStringLiteral("Bàn đã có món đang làm hoặc đã làm xong. Vui lòng chọn lý do hao phí và tích xác "
                                  "nhận chịu trách nhiệm:")};
    setup.choices = wastageReasons();
    setup.checkText = QStringLiteral("Tôi xác nhận chịu trách nhiệm cho các món đã chế biến bị huỷ bỏ.");
    // With the tick required, the confirm button stays disabled until the box is ticked. An answer
    // therefore implies the commitment, and ticked need not be read below.
    setup.checkRequired = true;
    setup.cancelLabel = QStringLiteral("Hủy");
    setup.confirmLabel = QStringLiteral("Đồng ý huỷ bàn");
    setup.confirmColor = AppColors::tables::occupied;
    const std::optional<ReasonAnswer> answer = co_await ReasonDialog::ask(context, setup);
    if (!answer) co_return std::nullopt;
    // The chosen reason is turned into the commitment text here; cancelTable sends it as the
    // reason, forceCloseSession as a separate argument.
    co_return CookingRoad{*approval, commitmentText(answer->reason)};
}

} // namespace

// Cancels a whole table and returns true once the repository call has gone through. The items
// passed in choose the road: with a started dish the three steps of askCookingRoad, otherwise a
// plain confirmation, the approval and a reason. Both roads fill approval and reason, after which
// the write is the same.
QCoro::Task<bool> cancelTable(VoidContext context, QList<BanSessionItemModel> items,
                              std::function<void(bool)> setCancelling) {
    if (!context.sheet) co_return false;
    QString reason;
    std::optional<TableApproval> approval;
    if (tableIsCooking(items)) {
        const std::optional<CookingRoad> road = co_await askCookingRoad(context.sheet);
        if (!road) co_return false;
        approval = road->approval;
        reason = road->commitment;
    } else {
        platform::ui::ConfirmOptions options;
        options.destructive = true;
        options.cancelLabel = QStringLiteral("Không");
        options.actionColor = AppColors::color(AppColors::tables::occupied);
        const bool go = co_await platform::ui::confirm(context.sheet, QStringLiteral("Huỷ bàn?"),
                                                       QStringLiteral("Tất cả món đã gọi sẽ bị xoá."),
                                                       QStringLiteral("Huỷ bàn"), options);
        if (!go || !context.sheet) co_return false;
        approval = co_await verifyManagerApproval(context.sheet);
        if (!approval || !context.sheet) co_return false;
        ReasonDialogSetup setup;
        setup.objectName = QStringLiteral("tableReasonDialog");
        setup.title = QStringLiteral("Lý do huỷ bàn *");
        setup.accent = AppColors::tables::occupied;
        setup.choices = tableCancelReasons();
        // No cancel label is set, so this dialog has no cancel button: the way back was the
        // confirmation before it. An empty answer is still handled, as ask can return none.
        setup.confirmLabel = QStringLiteral("Đồng ý");
        setup.confirmColor = AppColors::tables::occupied;
        const std::optional<ReasonAnswer> answer = co_await ReasonDialog::ask(context.sheet, setup);
        if (!answer) co_return false;
        reason = answer->reason;
    }
    // The callback is called while the sheet is still there: with true just before the write and
    // with false after either outcome. Turning it on earlier would mark the table as being
    // cancelled while questions are still open.
    if (!context.sheet) co_return false;
    setCancelling(true);
    const QString request = rows::newId();
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        co_await repo->cancelTableSession(request, context.session.id, reason, approval->approvalId);
        qInfo().noquote() << "[Ban] ✅ void audit log CANCEL_TABLE inserted with 2-step verification if cooking/done";
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qInfo().noquote() << "[Ban] cancel kitchen tickets err: " + refusalText(error);
        // The state is reset before the error is shown, so the sheet is usable again when the
        // message appears. failed accepts a sheet that is null.
        if (context.sheet) setCancelling(false);
        failed(context.sheet, error);
        co_return false;
    }
    ProviderContainer::instance().invalidate(activeSessionsProvider);
    // Today's void count on this device counts it at once, as it does a voided dish and a sale its figures.
    ProviderContainer::instance().invalidate(todayVoidStatsProvider);
    if (context.sheet) setCancelling(false);
    // The result tells of the write, not of the sheet: it is true even if the sheet closed while
    // the call was running.
    co_return true;
}

// Tries an ordinary close first and lets the back end's refusal decide what else is needed.
// closeNeedsApproval separates a refusal that an approval can lift from a final error, and
// closeFindsCooking then picks the stricter road. The second call carries the approval and is not
// repeated if it fails.
QCoro::Task<bool> forceCloseSession(QWidget *context, QString sessionId) {
    // The row that asked may be rebuilt meanwhile: the dialogs and messages go over its root navigator.
    platform::ui::Navigator *root = context ? platform::ui::Navigator::rootOf(context) : nullptr;
    // Falls back to the asking widget when there is no navigator. The guarded pointer turns null
    // if the host is destroyed during one of the waits.
    QPointer<QWidget> host(root ? root : context);
    const auto showFailure = [&host](std::exception_ptr error) {
        if (host) platform::ui::Snack::error(host, QStringLiteral("Lỗi: ") + refusalText(error));
    };
    const std::shared_ptr<BanRepository> repo = banRepository();
    // The exception is kept and dealt with after the handler because C++ does not allow co_await
    // inside a catch block, and the steps that follow wait for dialogs.
    std::exception_ptr refused;
    try {
        co_await repo->closeSession(sessionId);
        co_return true;
    } catch (...) {
        refused = std::current_exception();
    }
    // Any other refusal ends here with its message; asking for a PIN would not change it.
    if (!closeNeedsApproval(refused)) {
        showFailure(refused);
        co_return false;
    }
    if (!host) co_return false;
    // A table the kitchen has started asks what "Huỷ bàn" asks for it.
    std::optional<TableApproval> approval;
    // Stays none on the plain road, so the repository is given a commitment just when one was
    // made.
    std::optional<QString> commitment;
    if (closeFindsCooking(refused)) {
        const std::optional<CookingRoad> road = co_await askCookingRoad(host);
        if (!road) co_return false;
        approval = road->approval;
        commitment = road->commitment;
    } else {
        approval = co_await verifyManagerApproval(host);
        if (!approval) co_return false;
    }
    try {
        // The request id is made here, after the questions, so it belongs to this write and not to
        // the first attempt to close.
        co_await repo->closeSessionApproved(rows::newId(), sessionId, approval->approvalId, commitment);
        qInfo().noquote() << "[Ban] ✅ void audit log CANCEL_TABLE inserted for a forced close";
    } catch (...) {
        showFailure(std::current_exception());
        co_return false;
    }
    ProviderContainer::instance().invalidate(activeSessionsProvider);
    ProviderContainer::instance().invalidate(todayVoidStatsProvider);
    co_return true;
}

namespace {

// Errors are left to the awaiting transfer sheet, and the invalidation is skipped when the move
// throws. The ids are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> moveSession(QString sessionId, QString targetTableId) {
    const std::shared_ptr<BanRepository> repo = banRepository();
    co_await repo->transferSession(sessionId, targetTableId);
    ProviderContainer::instance().invalidate(activeSessionsProvider);
}

} // namespace

QCoro::Task<bool> transferTable(QWidget *context, BanTableModel table, BanSessionModel session, bool withIcon) {
    const platform::state::AsyncValue<QHash<QString, BanSessionModel>> sessions =
        ProviderContainer::instance().read(activeSessionsProvider);
    // While the sessions are loading or have failed there is no value, and the sheet is opened
    // with an empty map. The map is read once, before the sheet opens.
    const QHash<QString, BanSessionModel> snapshot =
        sessions.valueOrNull() ? *sessions.valueOrNull() : QHash<QString, BanSessionModel>{};
    const QString sessionId = session.id;
    // The lambda keeps its own copy of the session id, as the sheet calls it later with the table
    // the user picked.
    TransferTableSheet::TransferAction action = [sessionId](QString target) { return moveSession(sessionId, target); };
    QPointer<QWidget> guard(context);
    const bool moved = co_await TransferTableSheet::open(context, table.id, table.name, snapshot, action);
    // The message needs the widget that asked, which may be gone by now; the result is returned
    // either way, so the caller learns of the move without it.
    if (moved && guard) {
        platform::ui::SnackOptions options;
        options.background = AppColors::color(AppColors::tables::free);
        options.bold = true;
        if (withIcon) options.icon = AppIcons::icon(QStringLiteral("check_circle"), Qt::white, 20);
        platform::ui::Snack::show(guard, QStringLiteral("Chuyển bàn thành công!"), options);
    }
    co_return moved;
}

} // namespace app::ban
