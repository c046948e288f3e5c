#pragma once
// Waiting for a dialog's answer without a nested event loop; every dialog the host awaits goes through here.
//
//   QPointer<QFileDialog> dialog = new QFileDialog(parent);
//   const int result = co_await answerOf(dialog.data());
//   if (dialog && result == QDialog::Accepted) files = dialog->selectedFiles();
//   if (dialog) dialog->deleteLater();
#include <qcoro/qcorotask.h>

class QDialog;

namespace hostplugins {

// Opens `dialog` window-modal and answers its result: QDialog::Accepted, or Rejected when it is cancelled or
// destroyed unanswered (with its parent window). The dialog is not deleted on close, so the caller reads it after
// the answer and deletes it; it may be gone already (hold it in a QPointer).
QCoro::Task<int> answerOf(QDialog *dialog);

} // namespace hostplugins
