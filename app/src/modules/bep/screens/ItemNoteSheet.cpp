/*
 * Lets the cook edit the kitchen note of one dish in a bottom sheet. open() builds the sheet and
 * shows it, and the save button passes the trimmed text to save(), which writes it through the
 * kitchen repository. Success closes the sheet, while a failure shows the error under the field
 * and keeps the text for another try. The write may outlast the sheet, so save() is static and
 * reaches the widget through a guarded pointer.
 */
#include "modules/bep/screens/ItemNoteSheet.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/KitchenRepository.h"
#include "core/theme/AppColors.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;

ItemNoteSheet::ItemNoteSheet(KitchenTicketItemModel item, QWidget *parent) : QFrame(parent), m_item(std::move(item)) {
    setObjectName(QStringLiteral("itemNoteSheet"));
    setStyleSheet(QStringLiteral("#itemNoteSheet { background: %1; } QLabel { color: %2; }")
                      .arg(css(C::card), css(C::text)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 18);
    auto *title = new QLabel(QStringLiteral("👨‍🍳 ") + m_item.productName, this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Ghi chú nội bộ bếp (không hiển thị cho khách)"), this);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(css(C::dim)));
    column->addWidget(hint);
    m_field = new QPlainTextEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Ví dụ: làm chín kỹ, không cay..."));
    // The field starts with the saved note, so saving replaces the whole text and does not append
    // to it.
    m_field->setPlainText(m_item.kitchenNote.value_or(QString()));
    // Room for three lines of the field's font, plus 16 pixels for frame and margins.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 3 + 16);
    m_field->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;")
                               .arg(css(C::text), css(C::page), css(C::cardLine)));
    column->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("noteError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(css(C::waiting)));
    // Hidden until a save fails; errorText() relies on this to tell whether there is an error.
    m_error->hide();
    column->addWidget(m_error);
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Huỷ"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(cancel);
    m_save = new QPushButton(QStringLiteral("Lưu ghi chú"), this);
    m_save->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; background: %1; color: %2; border-radius: 10px;"
                                         " font-weight: bold; padding: 0 14px; }")
                              .arg(css(C::late), css(C::text)));
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString trimmed = m_field->toPlainText().trimmed();
        // Text of nothing but blanks is sent as no value, which clears the note instead of storing
        // an empty string.
        save(QPointer<ItemNoteSheet>(this), m_item.id,
             trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    });
    row->addWidget(cancel);
    row->addWidget(m_save, 1);
    column->addLayout(row);
}

// The arguments are taken by value because they must live in the coroutine's own frame: after the
// first co_await the click handler has returned and the sheet may be deleted.
QCoro::Task<> ItemNoteSheet::save(QPointer<ItemNoteSheet> sheet, QString itemId, std::optional<QString> note) {
    const auto repo = platform::state::ProviderContainer::instance().read(kitchenRepositoryProvider);
    try {
        co_await repo->setKitchenNote(itemId, note);
        // The pointer is checked again after the wait, since the user can dismiss the sheet while
        // the write runs.
        if (sheet) platform::ui::closeSheet(sheet);
    } catch (const std::exception &e) {
        // With the sheet gone there is nowhere to show the message, so the failure ends here.
        if (!sheet) co_return;
        sheet->m_error->setText(QStringLiteral("Lỗi: ") + platform::errorText(e));
        sheet->m_error->show();
    }
}

// isVisibleTo asks whether the label would show if the sheet did, so the text is also found while
// the sheet itself is not on screen.
QString ItemNoteSheet::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

void ItemNoteSheet::open(QWidget *context, KitchenTicketItemModel item) {
    QPointer<ItemNoteSheet> sheet = new ItemNoteSheet(std::move(item));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.background = AppColors::color(C::card);
    platform::ui::showBottomSheet(context, sheet, options);
    // Focus is set after the sheet is shown, so typing can begin at once; the guarded pointer
    // covers a sheet that is already gone by then.
    if (sheet) sheet->m_field->setFocus();
}

} // namespace app::bep

#include "moc_ItemNoteSheet.cpp"
