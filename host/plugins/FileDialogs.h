#pragma once
// The system's open, save and folder dialogs, as replaceable functions so tests never show one.
// Each answers with the chosen path(s), or empty when the user cancels.
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace hostplugins {

struct FileDialogs {
    // title, initial folder, name filters ("Ảnh (*.png *.jpg)"), several files allowed
    std::function<QCoro::Task<QStringList>(QString, QString, QStringList, bool)> open;
    // title, suggested path (folder + file name), name filters
    std::function<QCoro::Task<QString>(QString, QString, QStringList)> save;
    // title, initial folder
    std::function<QCoro::Task<QString>(QString, QString)> directory;

    static FileDialogs system();
};

} // namespace hostplugins
