/*
 * Draws one payslip's dispute list and carries a manager's answers back to the repository. The
 * section watches the record's dispute provider and rebuilds its heading and tiles from whatever
 * that provider holds, hiding itself when there is nothing to draw. A tile draws one row and,
 * while the row is open, starts a reply or a dismissal as a coroutine. On success the tile's
 * callback invalidates the provider, which brings the section back to render, so a tile does not
 * edit its own row. Callbacks, ids and guarded pointers are copied into the coroutines because a
 * rebuild can remove the tile while a request runs.
 */
#include "modules/tinhluong/widgets/DisputeSection.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/DisputeText.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/FieldError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

// ------------------------------------------------------------------------------------------------- section

DisputeSection::DisputeSection(QString recordId, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_recordId(std::move(recordId)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("disputeSection"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    // Hidden from the start, so the page shows no empty gap before render() finds rows.
    hide();
    // The callback ignores the value it is given: render() reads the provider itself, so there is
    // one place that decides what is shown.
    ProviderContainer::instance().watch(this, payrollDisputesProvider(m_recordId),
                                        [this](const AsyncValue<QList<Json>> &) { render(); });
}

// Rebuilds the whole section from the provider's present value. The first load, a failure and an
// empty list end hidden. A reload that still holds the former value leaves the screen alone, so
// the tiles do not flicker after a reply.
void DisputeSection::render() {
    const AsyncValue<QList<Json>> value = ProviderContainer::instance().read(payrollDisputesProvider(m_recordId));
    if (value.isLoading() && value.hasValue()) return; // a reload keeps the tiles until the new list arrives
    clearLayout(m_body);
    // The old widgets are already cleared here, so a reload that ends in an error also takes the
    // earlier tiles away. hasValue() is tested first because value() is used right after it.
    if (!value.hasValue() || value.hasError() || value.value().isEmpty()) {
        hide();
        return;
    }
    const QList<Json> &rows = value.value();
    // Counts open rows for the badge: with three disputes of which two are open it reads "2 mới";
    // with none open the badge is left out and the heading stays.
    const qsizetype open = std::count_if(rows.begin(), rows.end(),
                                         [](const Json &r) { return disputeStatus(r) == QLatin1String("open"); });
    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 8, 0, 0);
    headRow->addWidget(payrollHeading(QStringLiteral("Phản hồi nhân viên"), 16, head));
    if (open > 0) {
        auto *badge = new QLabel(QString::number(open) + QStringLiteral(" mới"), head);
        badge->setObjectName(QStringLiteral("disputeOpenBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                            " font-size: 12px; font-weight: 700; }")
                                 .arg(AppColors::css(AppColors::payroll::open), AppColors::css(AppColors::white)));
        headRow->addWidget(badge);
    }
    headRow->addStretch(1);
    m_body->addWidget(head);

    const QString recordId = m_recordId;
    const std::function<void()> extra = m_onChanged;
    // Captures copies of the id and the callback instead of `this`, because a request may finish
    // after the section was destroyed. The provider is invalidated before the caller's own
    // callback runs, so that callback already finds the disputes marked for reading again.
    const auto changed = [recordId, extra] {
        ProviderContainer::instance().invalidate(payrollDisputesProvider(recordId));
        if (extra) extra();
    };
    // Tiles appear in the order the provider gives; nothing is sorted here.
    for (const Json &row : rows) m_body->addWidget(new DisputeTile(row, changed, this));
    show();
}

// ---------------------------------------------------------------------------------------------------- tile

DisputeTile::DisputeTile(Json row, std::function<void()> onChanged, QWidget *parent)
    : QFrame(parent), m_row(std::move(row)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("disputeTile"));
    const bool open = isOpen();
    // The selector names the object, so background and border stay on the tile. QLabel derives
    // from QFrame, and a plain QFrame rule would draw the border round each label inside it too.
    // It relies on the object name set above.
    setStyleSheet(
        open ? QStringLiteral("QFrame#disputeTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                   .arg(AppColors::css(AppColors::payroll::openCard), AppColors::css(AppColors::payroll::open, 0.35))
             : QStringLiteral("QFrame#disputeTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                   .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    const QString field = disputeField(m_row);
    auto *chip = payrollChip(disputeFieldLabel(field),
                             AppColors::color(open ? AppColors::payroll::open : AppColors::payroll::handled), this);
    chip->setObjectName(QStringLiteral("disputeSubject"));
    top->addWidget(chip);
    auto *state = payrollMuted(open ? QStringLiteral("Chưa xử lý") : QStringLiteral("Đã xử lý"), 12, this);
    state->setObjectName(QStringLiteral("disputeState"));
    top->addWidget(state);
    top->addStretch(1);
    auto *date = payrollMuted(disputeDate(disputeText(m_row, "created_at")), 12, this);
    date->setObjectName(QStringLiteral("disputeDate"));
    top->addWidget(date);
    col->addLayout(top);

    auto *message = new QLabel(disputeText(m_row, "message"), this);
    message->setObjectName(QStringLiteral("disputeMessageText"));
    message->setWordWrap(true);
    col->addWidget(message);

    const QString reply = disputeText(m_row, "reply");
    // The reply box appears whenever the row carries a reply text, whatever its status; an empty
    // reply adds no box.
    if (!reply.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("disputeReplyBox"));
        box->setStyleSheet(QStringLiteral("QFrame#disputeReplyBox { background: %1; border-radius: 8px; }")
                               .arg(AppColors::css(AppColors::payroll::replyBox)));
        auto *replyRow = new QHBoxLayout(box);
        replyRow->setContentsMargins(8, 6, 8, 6);
        auto *mark = new QLabel(box);
        mark->setPixmap(AppEmoji::pixmap(QStringLiteral("💬"), 16));
        replyRow->addWidget(mark, 0, Qt::AlignTop);
        auto *replyText = new QLabel(reply, box);
        replyText->setWordWrap(true);
        replyRow->addWidget(replyText, 1);
        col->addWidget(box);
    }

    // The two buttons exist for an open dispute alone. For a handled one m_reply and m_dismiss
    // stay null, which is why setBusy() tests them.
    if (open) {
        auto *actions = new QHBoxLayout;
        m_reply = new QPushButton(QStringLiteral("Trả lời"), this);
        m_reply->setObjectName(QStringLiteral("disputeReply"));
        m_dismiss = new QPushButton(QStringLiteral("Bỏ qua"), this);
        m_dismiss->setObjectName(QStringLiteral("disputeDismiss"));
        AppTheme::setRole(m_dismiss, AppTheme::Role::OutlinedButton);
        connect(m_reply, &QPushButton::clicked, this, &DisputeTile::_showReply);
        connect(m_dismiss, &QPushButton::clicked, this, &DisputeTile::_dismiss);
        // Stretch factors 2 and 1 share out the spare width in favour of replying over dismissing.
        actions->addWidget(m_reply, 2);
        actions->addWidget(m_dismiss, 1);
        col->addLayout(actions);
    }
}

bool DisputeTile::isOpen() const { return disputeStatus(m_row) == QLatin1String("open"); }

void DisputeTile::setBusy(bool busy) {
    if (m_reply) m_reply->setEnabled(!busy);
    if (m_dismiss) m_dismiss->setEnabled(!busy);
}

// Builds the dialog anew on each call, so a text that was typed and cancelled does not come back.
// Checking the text happens here; sending, closing and reporting a failure are left to
// sendReply().
void DisputeTile::_showReply() {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Trả lời khiếu nại"));
    dialog->setObjectName(QStringLiteral("disputeReplyDialog"));
    auto *field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("disputeReplyField"));
    field->setPlaceholderText(QStringLiteral("Nhập phản hồi của bạn..."));
    // Room for three lines plus 20 px for frame and margins: a line spacing of 16 px gives 68 px.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 20);
    auto *content = new QWidget(dialog);
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    // The field was created under the dialog; it moves under the content widget, whose layout is
    // to place it.
    field->setParent(content);
    box->addWidget(field);
    FieldError *error = FieldError::under(field, box, QStringLiteral("disputeReplyError"));
    FieldError::keepRoom(error); // the buttons stay under the pointer when it shows
    dialog->setContent(content);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Huỷ"));
    cancel->setObjectName(QStringLiteral("disputeReplyCancel"));
    QPushButton *send = dialog->addButton(QStringLiteral("Gửi"), platform::ui::AlertDialog::Primary);
    send->setObjectName(QStringLiteral("disputeReplySend"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { platform::ui::closeSheet(dialog); });
    // The dialog may still be open when the list behind it is rebuilt, so the click handler keeps
    // a guarded pointer to the tile and its own copies of the id and the callback.
    QPointer<DisputeTile> self(this);
    const QString id = disputeText(m_row, "id");
    const std::function<void()> onChanged = m_onChanged;
    // The dialog is the connection's context, so the handler cannot run once the dialog and the
    // field inside it are destroyed.
    connect(send, &QPushButton::clicked, dialog, [self, dialog, field, error, send, id, onChanged] {
        // Trimmed before the test, so spaces and line breaks alone count as empty, and "  ok " is
        // sent as "ok".
        const QString reply = field->toPlainText().trimmed();
        if (reply.isEmpty()) return error->show(QStringLiteral("Vui lòng nhập nội dung trả lời"));
        // Stops a second click from sending the reply twice; the failure branch of sendReply()
        // enables the button again.
        send->setEnabled(false);
        sendReply(self, QPointer<QWidget>(dialog), id, reply, onChanged);
    });
    platform::ui::showDialog(this, dialog);
    field->setFocus();
}

// Static, with parameters taken by value, so the coroutine's frame owns what it needs after the
// wait even if tile and dialog are gone by then.
QCoro::Task<> DisputeTile::sendReply(QPointer<DisputeTile> self, QPointer<QWidget> dialog, QString id, QString reply,
                                     std::function<void()> onChanged) {
    // The shared pointer held in the frame keeps the repository alive across the wait.
    const std::shared_ptr<PayrollDisputeRepository> repo =
        ProviderContainer::instance().read(payrollDisputeRepositoryProvider);
    try {
        co_await repo->answerDispute(id, reply);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        // A failure is shown on the dialog while it exists, with its buttons enabled and the typed
        // text kept for another try. If the dialog was closed meanwhile the tile shows it, and
        // with both gone it is dropped.
        if (dialog) {
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) b->setEnabled(true);
            platform::ui::Snack::error(dialog, text);
        } else if (self) {
            platform::ui::Snack::error(self, text);
        }
        co_return;
    }
    // The dialog closes before the callback, which may rebuild the list. The callback depends on
    // neither pointer: the reply has been stored, so the list must be read again even if the user
    // closed the dialog early.
    if (dialog) platform::ui::closeSheet(dialog);
    if (onChanged) onChanged();
}

// Buttons are disabled before the request starts. After a success they are not enabled again here:
// the reload keeps this tile on screen until the new list replaces it, and a second dismissal must
// not start in between.
void DisputeTile::_dismiss() {
    setBusy(true);
    dismissFlow(this, disputeText(m_row, "id"), m_onChanged);
}

// Follows the pattern of sendReply() without a dialog: copies in the frame, and the tile touched
// only after its guarded pointer is checked.
QCoro::Task<> DisputeTile::dismissFlow(QPointer<DisputeTile> self, QString id, std::function<void()> onChanged) {
    const std::shared_ptr<PayrollDisputeRepository> repo =
        ProviderContainer::instance().read(payrollDisputeRepositoryProvider);
    try {
        co_await repo->dismissDispute(id);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) {
            self->setBusy(false);
            platform::ui::Snack::error(self, text);
        }
        co_return;
    }
    // Runs without looking at `self`, since the dismissal has taken effect whether or not the tile
    // still exists.
    if (onChanged) onChanged();
}

} // namespace app::tinhluong

#include "moc_DisputeSection.cpp"
