/*
 * Builds a dialog with one e-mail field and waits for it to close, while saving runs as a task of
 * its own. A click on the save button must first pass acceptable(); save() then stores the trimmed
 * text, closes the dialog and reports on the context widget. Dialog and context are held by
 * QPointer, as either can be gone when the store call returns.
 */
#include "screens/pin/RecoveryEmailPrompt.h"

#include "core/services/pin/PinStoreService.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/FieldError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::ui::Snack;

// Both failures, a false result and an exception, leave the dialog open with its text, so the user
// can try again. If the dialog was dismissed while the call ran, the outcome is still reported on
// `context`.
QCoro::Task<> save(QPointer<platform::ui::AlertDialog> dialog, QPointer<QWidget> context, QString email) {
    try {
        const bool saved = co_await PinStoreService::saveRecoveryEmail(email);
        if (!saved) {
            if (context) Snack::error(context, QStringLiteral("Chưa chọn quán"));
            co_return;
        }
    } catch (...) {
        if (context) Snack::error(context, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
        co_return;
    }
    if (dialog) platform::ui::closeSheet(dialog);
    if (context) Snack::success(context, QStringLiteral("✅ Email khôi phục đã lưu"));
}

} // namespace

// Both tests look at the trimmed text: " an@quan " passes, "   " and "an.quan" do not.
bool RecoveryEmailPrompt::acceptable(const QString &text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && t.contains(QLatin1Char('@'));
}

QCoro::Task<> RecoveryEmailPrompt::open(QWidget *context) {
    QPointer<QWidget> ctx(context);
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Đặt email khôi phục"));
    dialog->setObjectName(QStringLiteral("recoveryEmailPrompt"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *text = new QLabel(
        QStringLiteral("Thêm email để lấy lại PIN khi quên.\n(Bạn có thể bỏ qua và đặt sau trong Cài đặt)"), content);
    text->setWordWrap(true);
    auto *field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("recoveryEmailField"));
    field->setPlaceholderText(QStringLiteral("vidu@gmail.com"));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(text);
    layout->addWidget(field);
    FieldError *error = FieldError::under(field, layout, QStringLiteral("recoveryEmailError"));
    FieldError::keepRoom(error);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Bỏ qua"), std::any());
    QPushButton *saveButton = dialog->addButton(QStringLiteral("Lưu email"), platform::ui::AlertDialog::Primary);
    saveButton->setObjectName(QStringLiteral("saveRecoveryEmail"));
    QPointer<platform::ui::AlertDialog> dlg(dialog);
    // The handler passes copies to save() instead of being a coroutine itself: parameters live as
    // long as the task, captures only as long as the connection, which ends with the dialog.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [dlg, ctx, field, error] {
        if (!acceptable(field->text())) return error->show(QStringLiteral("Email không hợp lệ"));
        save(dlg, ctx, field->text().trimmed());
    });
    platform::ui::DialogOptions options;
    options.barrierDismissible = true;
    co_await platform::ui::showDialog(context, dialog, options);
}

} // namespace app
