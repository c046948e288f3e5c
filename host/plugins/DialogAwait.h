#pragma once
// Waiting for a dialog's answer without a nested event loop; every dialog the host awaits goes through here.
//
//   QPointer<QFileDialog> dialog = new QFileDialog(dialogParent());
//   const int result = co_await answerOf(dialog.data());
//   if (dialog && result == QDialog::Accepted) files = dialog->selectedFiles();
//   if (dialog) dialog->deleteLater();
#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace hostplugins {

// The window a system dialog opens over: the application's active window when it is one of its own windows (not a
// pop-up or a tool tip), else its main window (a shown main window, or the largest shown window). A press that
// activated the window may be handled before the window is told it is active: the dialog still opens over it, and
// not as a window of its own behind it.
QWidget *dialogParent();

// Opens `dialog` window-modal, raised and active over its window, and answers its result: QDialog::Accepted, or Rejected when it is cancelled or
// destroyed unanswered (with its parent window). The dialog is not deleted on close, so the caller reads it after
// the answer and deletes it; it may be gone already (hold it in a QPointer).
QCoro::Task<int> answerOf(QDialog *dialog);

} // namespace hostplugins
