/*
 * Lets a staff member pick a subject, describe a problem with a payslip and send it as a dispute.
 * The widget holds two panels, the form and the confirmation, and shows one at a time. submit()
 * checks the text and starts submitFlow(), which sends through the repository, then either gives
 * the form back with an error or swaps in the confirmation, waits, refreshes the record's disputes
 * and closes. The flags m_sending and m_sent keep a second send from starting in any of these
 * phases.
 */
#include "modules/tinhluong/widgets/DisputeSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/DisputeText.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/async/Delay.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/FieldError.h"
#include "shared/widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

// In milliseconds, read afresh at each confirmation, so a changed value applies to the next wait.
int DisputeSheet::confirmationMs = 1200;

namespace {

// Subjects without an icon of their own, "other" among them, get the info icon.
QString fieldIcon(const QString &field) {
    if (field == QLatin1String("total_hours")) return QStringLiteral("timer");
    if (field == QLatin1String("overtime")) return QStringLiteral("trending_up");
    if (field == QLatin1String("deduction")) return QStringLiteral("remove");
    return QStringLiteral("info");
}

// The selected chip is tinted with its accent colour at alpha 31 of 255, about 12 percent, under
// text and border in the full accent. An unselected chip is white with the neutral line colour.
QString chipStyle(const QColor &accent, bool selected) {
    QColor tint = accent;
    tint.setAlpha(31);
    return selected
               ? QStringLiteral(
                     "QPushButton { background: %1; color: %2; border: 1.5px solid %2;"
                     " border-radius: 16px; padding: 6px 12px; font-size: 13px; font-weight: 700; min-height: 0; }")
                     .arg(AppColors::css(tint), AppColors::css(accent))
               : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                " border-radius: 16px; padding: 6px 12px; font-size: 13px; min-height: 0; }")
                     .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink),
                          AppColors::css(AppColors::line));
}

} // namespace

DisputeSheet *DisputeSheet::open(QWidget *context, PayrollRecordModel record, std::function<void()> onSent) {
    auto *sheet = new DisputeSheet(std::move(record), std::move(onSent));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

DisputeSheet::DisputeSheet(PayrollRecordModel record, std::function<void()> onSent, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_onSent(std::move(onSent)) {
    setObjectName(QStringLiteral("disputeSheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(12);
    root->addWidget(platform::ui::makeDragHandle(this));

    m_form = new QWidget(this);
    auto *col = new QVBoxLayout(m_form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *flag = new QLabel(m_form);
    flag->setPixmap(AppEmoji::pixmap(QStringLiteral("🚩"), 28));
    titleRow->addWidget(flag);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(payrollHeading(QStringLiteral("Gửi Phản Hồi / Khiếu Nại"), 18, m_form));
    auto *name = payrollMuted(m_record.staffName, 13, m_form);
    name->setObjectName(QStringLiteral("disputeStaffName"));
    titles->addWidget(name);
    titleRow->addLayout(titles, 1);
    col->addLayout(titleRow);

    col->addWidget(payrollHeading(QStringLiteral("Vấn đề là gì?"), 14, m_form));
    auto *chipBox = new QWidget(m_form);
    auto *chips = new FlowLayout(chipBox, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    // One chip per subject key. The key is stored as the property "field", which selectField()
    // reads back to find the chip to highlight.
    for (const QString &field : disputeFields()) {
        auto *chip = platform::ui::writtenButton(disputeFieldLabel(field), chipBox);
        chip->setObjectName(QStringLiteral("disputeChip_") + field);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setIcon(AppIcons::icon(fieldIcon(field), disputeFieldColor(field), 16));
        chip->setProperty("field", field);
        // `field` is captured by value, because the loop's reference ends with the loop while the
        // click comes later.
        connect(chip, &QPushButton::clicked, this, [this, field] { selectField(field); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    col->addWidget(chipBox);

    m_message = new QPlainTextEdit(m_form);
    m_message->setObjectName(QStringLiteral("disputeMessage"));
    m_message->setPlaceholderText(QStringLiteral("Mô tả chi tiết vấn đề..."));
    // Four lines plus 20 px: a line spacing of 16 px gives 84 px.
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 4 + 20);
    col->addWidget(m_message);
    m_error = FieldError::under(m_message, col, QStringLiteral("disputeError"));

    m_send = new QPushButton(QStringLiteral("Gửi khiếu nại"), m_form);
    m_send->setObjectName(QStringLiteral("disputeSend"));
    m_send->setCursor(Qt::PointingHandCursor);
    // The layout sits on the button itself and holds just the ring and a stretch. The caption is
    // painted by the button, not by this layout, so showing the ring does not push it aside.
    auto *sendRow = new QHBoxLayout(m_send);
    sendRow->setContentsMargins(12, 0, 12, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 16, m_send);
    m_ring->hide();
    sendRow->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
    sendRow->addStretch(1);
    connect(m_send, &QPushButton::clicked, this, &DisputeSheet::submit);
    col->addWidget(m_send);
    root->addWidget(m_form);

    m_confirmation = new QWidget(this);
    m_confirmation->setObjectName(QStringLiteral("disputeSent"));
    auto *done = new QVBoxLayout(m_confirmation);
    auto *check = new QLabel(m_confirmation);
    check->setPixmap(
        AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(AppColors::payroll::handled), 56));
    done->addWidget(check, 0, Qt::AlignHCenter);
    auto *doneText = new QLabel(QStringLiteral("Khiếu nại đã gửi thành công!"), m_confirmation);
    doneText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;")
                                .arg(AppColors::css(AppColors::payroll::handled)));
    done->addWidget(doneText, 0, Qt::AlignHCenter);
    m_confirmation->hide();
    root->addWidget(m_confirmation);

    // Needs the chips to exist, so it comes after the loop that makes them; it gives them their
    // first style and marks the default subject.
    selectField(m_field);
}

// Restyles all chips, so the former choice loses its highlight in the same pass. The constructor
// passes m_field itself as `field`; assigning a QString to itself is harmless.
void DisputeSheet::selectField(const QString &field) {
    m_field = field;
    for (QPushButton *chip : m_chips) {
        const QString key = chip->property("field").toString();
        chip->setStyleSheet(chipStyle(disputeFieldColor(key), key == field));
    }
}

void DisputeSheet::setMessage(const QString &text) { m_message->setPlainText(text); }

// The guard is needed besides the disabled button because submit() is public and can be called
// directly. m_sent covers the time when the confirmation shows and m_sending is false again. Text
// of spaces alone is refused before any state changes.
void DisputeSheet::submit() {
    if (m_sending || m_sent) return;
    const QString message = m_message->toPlainText().trimmed();
    if (message.isEmpty()) return m_error->show(QStringLiteral("Vui lòng mô tả vấn đề trước khi gửi"));
    setSending(true);
    submitFlow(this, m_record, m_field, message);
}

// isHidden() tells whether the label itself was hidden, while isVisible() would also be false when
// the sheet is not on screen, and a refusal would then be missed.
QString DisputeSheet::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Flag, button, caption and ring change together here, so they cannot disagree about whether a
// send is running.
void DisputeSheet::setSending(bool sending) {
    m_sending = sending;
    m_send->setEnabled(!sending);
    m_send->setText(sending ? QStringLiteral("Đang gửi...") : QStringLiteral("Gửi khiếu nại"));
    m_ring->setVisible(sending);
}

// One way: nothing here sets m_sent back, so another dispute needs a new sheet.
void DisputeSheet::showSent() {
    m_sent = true;
    m_form->hide();
    m_confirmation->show();
}

// Static, with its own copies of record, subject and message, because the sheet can be closed
// while the request runs. `self` is checked again after each wait.
QCoro::Task<> DisputeSheet::submitFlow(QPointer<DisputeSheet> self, PayrollRecordModel record, QString field,
                                       QString message) {
    const std::shared_ptr<PayrollDisputeRepository> repo =
        platform::state::ProviderContainer::instance().read(payrollDisputeRepositoryProvider);
    try {
        co_await repo->sendDispute(record, field, message);
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        // With the sheet gone there is no place left to show the error. Otherwise the form becomes
        // usable again with its text untouched.
        if (!self) co_return;
        self->setSending(false);
        platform::ui::Snack::error(self, QStringLiteral("Lỗi gửi khiếu nại: ") + text);
        co_return;
    }
    if (!self) co_return;
    // No wait lies between these two calls, so no click can reach submit() after m_sending is
    // cleared and before m_sent is set.
    self->setSending(false);
    self->showSent();
    // The callback runs also when the sheet was closed meanwhile: the dispute was sent.
    const std::function<void()> onSent = self->m_onSent;
    // The sheet may be destroyed during this wait. What follows therefore uses the frame's copies,
    // `record` and `onSent`, and tests `self` again before closing.
    co_await platform::delay(confirmationMs);
    platform::state::ProviderContainer::instance().invalidate(payrollDisputesProvider(record.id));
    if (onSent) onSent();
    if (self) platform::ui::closeSheet(self);
}

} // namespace app::tinhluong

#include "moc_DisputeSheet.cpp"
