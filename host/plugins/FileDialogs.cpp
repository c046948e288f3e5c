#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace hostplugins {
namespace {

// Shows the dialog window-modal without a nested event loop and waits for the answer.
QCoro::Task<QStringList> runDialog(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, QString title,
                                   QString start, QStringList filters) {
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), title, start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted) co_return QStringList{};
    co_return dialog->selectedFiles();
}

QCoro::Task<QStringList> systemOpen(QString title, QString dir, QStringList filters, bool multiple) {
    const auto mode = multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
    co_return co_await runDialog(mode, QFileDialog::AcceptOpen, title, dir, filters);
}

QCoro::Task<QString> systemSave(QString title, QString suggested, QStringList filters) {
    const QStringList files =
        co_await runDialog(QFileDialog::AnyFile, QFileDialog::AcceptSave, title, suggested, filters);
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
