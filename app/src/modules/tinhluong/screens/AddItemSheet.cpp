/*
 * Shows a bottom sheet for adding a bonus, allowance or deduction to a payroll record, and saves
 * it. The constructor builds the form; typing or choosing a type refreshes the preview, and submit
 * checks the input before starting the coroutine save. m_saving blocks a second save while one is
 * running, and m_kept carries state from one attempt to the next. save can outlive the sheet, so
 * it reaches the widgets only through a guarded pointer and reports the new record through onSaved
 * even when the sheet is gone.
 */
#include "modules/tinhluong/screens/AddItemSheet.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/utils/MoneyText.h"
#include "core/widgets/SaveNotice.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "modules/tinhluong/widgets/VndInputFormatter.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

AddItemSheet *AddItemSheet::open(QWidget *context, QString recordId,
                                 std::function<void(const PayrollRecordModel &)> onSaved) {
    // Created without a parent and then handed to showBottomSheet; the pointer returned to the
    // caller does not carry ownership.
    auto *sheet = new AddItemSheet(std::move(recordId), std::move(onSaved));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

AddItemSheet::AddItemSheet(QString recordId, std::function<void(const PayrollRecordModel &)> onSaved, QWidget *parent)
    : QWidget(parent), m_recordId(std::move(recordId)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("addItemSheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(10);
    root->addWidget(platform::ui::makeDragHandle(this));
    root->addWidget(payrollHeading(QStringLiteral("Thêm khoản phát sinh"), 18, this));

    auto *types = new QHBoxLayout;
    types->setSpacing(8);
    const QList<std::pair<QString, QString>> kinds = {{QStringLiteral("bonus"), QStringLiteral("Thưởng")},
                                                      {QStringLiteral("allowance"), QStringLiteral("Phụ cấp")},
                                                      {QStringLiteral("deduction"), QStringLiteral("Khấu trừ")}};
    for (const auto &[type, label] : kinds) {
        auto *b = platform::ui::writtenButton(label, this);
        b->setObjectName(QStringLiteral("itemType_") + type);
        b->setCursor(Qt::PointingHandCursor);
        // The property ties the button to its type; selectType reads it back to find the chosen
        // one, so both must use the same key.
        b->setProperty("type", type);
        // The lambda needs its own copy: `type` refers into `kinds`, which ends with the
        // constructor, long before a click.
        const QString t = type;
        connect(b, &QPushButton::clicked, this, [this, t] { selectType(t); });
        types->addWidget(b, 1);
        m_types << b;
    }
    root->addLayout(types);

    m_label = new QLineEdit(this);
    m_label->setObjectName(QStringLiteral("itemLabel"));
    m_label->setPlaceholderText(QStringLiteral("Tên khoản"));
    m_label->setMaxLength(200);
    root->addWidget(payrollMuted(QStringLiteral("Tên khoản"), 13, this));
    root->addWidget(m_label);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("itemAmount"));
    m_amount->setPlaceholderText(QStringLiteral("Số tiền (đ)"));
    VndInputFormatter::install(m_amount);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("itemAmountPreview"));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(m_preview);
    root->addWidget(payrollMuted(QStringLiteral("Số tiền (đ)"), 13, this));
    root->addLayout(amountRow);

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("itemNote"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú (tuỳ chọn)"));
    m_note->setMaxLength(2000);
    root->addWidget(payrollMuted(QStringLiteral("Ghi chú (tuỳ chọn)"), 13, this));
    root->addWidget(m_note);

    m_notice = widgets::makeSaveNotice(this);
    root->addWidget(m_notice);

    // textChanged also fires when code sets the text, unlike textEdited, so the preview follows
    // programmatic changes as well as typing.
    connect(m_amount, &QLineEdit::textChanged, this, &AddItemSheet::_updatePreview);

    m_save = new QPushButton(QStringLiteral("Lưu"), this);
    m_save->setObjectName(QStringLiteral("itemSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    // A layout inside the button lets the ring sit in its centre between two stretches, in the
    // place of the text that setSaving removes.
    auto *inside = new QHBoxLayout(m_save);
    inside->setContentsMargins(12, 0, 12, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 18, m_save);
    m_ring->hide();
    inside->addStretch(1);
    inside->addWidget(m_ring);
    inside->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, &AddItemSheet::submit);
    root->addSpacing(4);
    root->addWidget(m_save);
    // Has to come after the buttons, the amount field and the preview exist, because it styles the
    // first and, through _updatePreview, uses the other two.
    selectType(m_type);
}

void AddItemSheet::selectType(const QString &type) {
    m_type = type;
    for (QPushButton *b : m_types) {
        // Every button is restyled on each choice, so the one selected before loses its filled
        // look without having to be remembered.
        const bool on = b->property("type").toString() == type;
        const QColor accent = AppColors::color(type == QLatin1String("deduction") ? AppColors::payroll::deduction
                                                                                  : AppColors::payroll::addition);
        b->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                " min-height: 38px; padding: 0px 6px; font-size: 14px; font-weight: 700; }")
                     .arg(AppColors::css(accent), AppColors::css(AppColors::white))
               : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                " min-height: 38px; padding: 0px 6px; font-size: 14px; }")
                     .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink),
                          AppColors::css(AppColors::line)));
        b->setChecked(on);
    }
    // The preview's colour depends on the type, so it is refreshed even though the amount has not
    // changed.
    _updatePreview();
}

QString AddItemSheet::preview() const { return m_preview->text(); }

void AddItemSheet::_updatePreview() {
    const std::optional<qint64> amount = VndInputFormatter::valueOf(m_amount->text());
    // The same test on the amount as in submit: an empty preview means that the amount would not
    // be accepted.
    if (!amount || *amount <= 0) {
        m_preview->clear();
        return;
    }
    m_preview->setText(QStringLiteral("= ") + fmtDong(*amount));
    m_preview->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700;")
            .arg(AppColors::css(m_type == QLatin1String("deduction") ? AppColors::payroll::deduction
                                                                     : AppColors::payroll::addition)));
}

// The flag, the button and the ring change together here; each way out of save that still has a
// sheet must call this with false, or the button stays disabled.
void AddItemSheet::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : QStringLiteral("Lưu"));
    m_ring->setVisible(saving);
}

void AddItemSheet::submit() {
    // Covers calls that do not come through the button, which is already disabled during a save.
    if (m_saving) return;
    const QString label = m_label->text().trimmed();
    const std::optional<qint64> amount = VndInputFormatter::valueOf(m_amount->text());
    // Incomplete input ends quietly, with no message: a label of spaces only or an amount of 0
    // leaves the sheet as it is.
    if (label.isEmpty() || !amount || *amount <= 0) return;
    const QString noteText = m_note->text().trimmed();
    // A note of spaces only is sent as no note rather than as an empty text.
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    setSaving(true);
    // The task is not awaited, so submit returns while the save is still under way. The last
    // argument is the item id that m_kept hands out for this attempt.
    save(this, m_onSaved, m_recordId, m_type, label, *amount, note, m_kept.take());
}

// The parameters are taken by value so that they live in the coroutine's frame; references into
// the sheet could dangle once it is closed during the wait. `self` becomes null when the widget is
// destroyed and must be tested again after each suspension.
QCoro::Task<> AddItemSheet::save(QPointer<AddItemSheet> self, std::function<void(const PayrollRecordModel &)> onSaved,
                                 QString recordId, QString type, QString label, qint64 amount,
                                 std::optional<QString> note, QString itemId) {
    // Holding the shared pointer keeps the repository alive until the request has finished.
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    AddedItem added;
    try {
        added = co_await repo->addItem(recordId, type, label, amount, note, itemId);
    } catch (...) {
        // On failure the sheet stays open with its fields intact and the button enabled, so the
        // user can try again. If it is already gone, the error is dropped, since there is nowhere
        // to show it.
        if (self) {
            self->setSaving(false);
            widgets::showSaveFailure(self, self->m_notice, self->m_kept, std::current_exception());
        }
        co_return;
    }
    if (onSaved) onSaved(added.record); // also when the sheet was closed meanwhile
    // Tested only after the callback, which could itself have led to the sheet being destroyed.
    if (!self) co_return;
    // m_kept learns the outcome before the button is enabled again, so the next submit takes its
    // id from the updated state.
    self->m_kept.settle(added.outcome);
    self->setSaving(false);
    // Only StoredDifferent keeps the sheet open, because the stored item does not match what was
    // typed and the user has to be told.
    if (added.outcome != rows::SaveOutcome::StoredDifferent) {
        platform::ui::closeSheet(self);
        co_return;
    }
    // The stored item is optional; without it the notice uses a general phrase instead of the
    // label and amount.
    const QString values = added.stored ? QStringLiteral("nội dung \"") + added.stored->label +
                                              QStringLiteral("\", số tiền ") + fmtDong(added.stored->amount)
                                        : QStringLiteral("nội dung khác");
    widgets::showStoredNotice(self->m_notice, self, rows::storedEarlierText(QStringLiteral("Khoản"), values) +
                                                   QStringLiteral(" Lưu lần nữa sẽ ghi thêm một khoản mới."));
}

} // namespace app::tinhluong

#include "moc_AddItemSheet.cpp"
