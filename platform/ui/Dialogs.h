#pragma once
// Modal dialogs over a scrim, and the usual question dialog. A dialog too tall for the window keeps its buttons in
// view as long as it can: it gives up the margins around it, then its own empty space (its layout squeezes what may
// give: a stretch, a list that scrolls by itself); only a dialog whose texts and controls alone are taller than the
// window scrolls inside its panel (its buttons scroll into view), widened for its scroll bar; only such a dialog shows
// a scroll bar.
//
//   bool yes = co_await confirm(this, "Huỷ bàn?", "Tất cả món đã gọi sẽ bị xoá.", "Huỷ bàn",
//                               {.destructive = true});
//
//   auto *dlg = new AlertDialog("Cập nhật bắt buộc", "Vui lòng cập nhật để tiếp tục.");
//   dlg->addAction("Cập nhật", std::string("update"), AlertDialog::Primary);
//   std::any r = co_await showDialog(this, dlg, {.barrierDismissible = false});   // must be answered
//
// A dialog that is not dismissible by a tap outside is not closed by Escape either, unless asked. A dialog as tall as
// its content shows no scroll bar and grows for a message that appears in it; a field the content focused before it
// was shown takes the keyboard.
#include "platform/ui/Navigator.h"

#include <QColor>
#include <QFrame>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace platform::ui {

struct DialogOptions {
    bool barrierDismissible = true;
    std::optional<bool> backDismissible;   // default: as barrierDismissible
    int maxWidth = 480;
    QColor scrim = QColor(0, 0, 0, 138);
};

QCoro::Task<std::any> showDialog(QWidget *context, QWidget *content, DialogOptions options = {});

// Title, message or custom content, and a row of buttons that close the dialog with their result.
class AlertDialog : public QFrame {
    Q_OBJECT
public:
    enum ActionStyle { Text, Primary, Destructive };

    explicit AlertDialog(const QString &title = {}, const QString &message = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // Replaces the message with any widget.
    void setContent(QWidget *content);
    // A button that closes the dialog with `result`.
    QPushButton *addAction(const QString &label, std::any result, ActionStyle style = Text,
                           QColor color = QColor());
    // A button whose click is handled by the caller (it closes the dialog itself, if at all).
    QPushButton *addButton(const QString &label, ActionStyle style = Text, QColor color = QColor());

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_title;
    QLabel *m_message;
    QVBoxLayout *m_body;
    QHBoxLayout *m_actions;
    QWidget *m_content = nullptr;
};

struct ConfirmOptions {
    bool destructive = false;              // red action button
    QString cancelLabel = QStringLiteral("Huỷ");
    bool barrierDismissible = true;        // a tap outside answers "no"
    QColor actionColor;                    // overrides the action button's colour
};

// True only when the action button was pressed.
QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString actionLabel,
                          ConfirmOptions options = {});

} // namespace platform::ui
