/*
 * Asks for an incident note in a dialog and hands the answer back to the coroutine that awaits it.
 */
#include "modules/ops/screens/staff/NoteDialog.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace app::ops {

QCoro::Task<std::optional<NoteAnswer>> NoteDialog::ask(QWidget *context) {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Ghi chú sự cố"));
    dialog->setObjectName(QStringLiteral("noteDialog"));
    auto *field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("noteField"));
    field->setPlaceholderText(QStringLiteral("VD: Toilet bị tắc, đã báo quản lý..."));
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 18); // up to 3 lines in view
    dialog->setContent(field);
    dialog->addAction(QStringLiteral("Bỏ qua"), NoteAnswer{});
    QPushButton *done = dialog->addButton(QStringLiteral("Hoàn thành"), platform::ui::AlertDialog::Primary);
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog, field] {
        // Blanks at both ends go, so "  leak " answers "leak", while "   " answers a NoteAnswer
        // without text, which still counts as an answer.
        const QString text = field->toPlainText().trimmed();
        platform::ui::closeSheet(dialog, NoteAnswer{text.isEmpty() ? std::nullopt : std::optional<QString>(text)});
    });
    // The dialog is shown by the call below, so the focus waits for the event loop; with the field
    // as context, the timer lapses if the field goes first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    const std::any result = co_await platform::ui::showDialog(context, dialog);
    co_return platform::ui::resultAs<NoteAnswer>(result);
}

} // namespace app::ops
