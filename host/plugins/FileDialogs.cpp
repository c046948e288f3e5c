/*
 * Implements the replaceable dialog functions with QFileDialog. The open, save and folder variants
 * differ only in the modes and filters they pass to runDialog, which builds the dialog, awaits its
 * answer and returns the chosen paths. Cancelling gives an empty list, or an empty string where a
 * single path is expected.
 */
#include "FileDialogs.h"

#include "DialogAwait.h"

#include <QFileDialog>
#include <QPointer>

namespace hostplugins {
namespace {

// Shows the dialog window-modal without a nested event loop and waits for the answer.
QCoro::Task<QStringList> runDialog(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, QString title,
                                   QString start, QStringList filters) {
    // The parent window may be destroyed during the wait and take the dialog with it; the QPointer
    // then turns null, and both uses after the await test it.
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(), title, start);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    const int result = co_await answerOf(dialog.data());
    QStringList files;
    if (dialog && result == QDialog::Accepted) files = dialog->selectedFiles();
    if (dialog) dialog->deleteLater();
    co_return files;
}

QCoro::Task<QStringList> systemOpen(QString title, QString dir, QStringList filters, bool multiple) {
    const auto mode = multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
    co_return co_await runDialog(mode, QFileDialog::AcceptOpen, title, dir, filters);
}

QCoro::Task<QString> systemSave(QString title, QString suggested, QStringList filters) {
    const QStringList files =
        co_await runDialog(QFileDialog::AnyFile, QFileDialog::AcceptSave, title, suggested, filters);
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    co_return files.value(0);
}

QCoro::Task<QString> systemDirectory(QString title, QString dir) {
    const QStringList files =
        co_await runDialog(QFileDialog::Directory, QFileDialog::AcceptOpen, title, dir, QStringList());
    co_return files.value(0);
}

} // namespace

FileDialogs FileDialogs::system() { return FileDialogs{&systemOpen, &systemSave, &systemDirectory}; }

} // namespace hostplugins
