#pragma once
// Stand-ins for the system dialogs: preset answers, and a record of what each dialog was shown with.
#include "plugins/FileDialogs.h"

#include <memory>

namespace plugintest {

struct DialogLog {
    QStringList titles;
    QStringList starts;  // initial folder or suggested path
    QList<QStringList> filters;
};

inline QCoro::Task<QStringList> answerList(QStringList files) { co_return files; }
inline QCoro::Task<QString> answerPath(QString path) { co_return path; }

// Each dialog answers with the given value; an empty answer is a cancelled dialog.
inline hostplugins::FileDialogs stubDialogs(std::shared_ptr<DialogLog> log, QStringList open, QString save = {},
                                            QString directory = {}) {
    hostplugins::FileDialogs d;
    d.open = [log, open](QString title, QString start, QStringList filters, bool) {
        log->titles << title;
        log->starts << start;
        log->filters << filters;
        return answerList(open);
    };
    d.save = [log, save](QString title, QString start, QStringList filters) {
        log->titles << title;
        log->starts << start;
        log->filters << filters;
        return answerPath(save);
    };
    d.directory = [log, directory](QString title, QString start) {
        log->titles << title;
        log->starts << start;
        log->filters << QStringList();
        return answerPath(directory);
    };
    return d;
}

} // namespace plugintest
