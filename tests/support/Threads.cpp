/*
 * Counts this process's threads by the names Linux keeps under /proc, once or repeatedly until
 * none match.
 */
#include "support/Threads.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace testsupport {

int threadsNamed(const QString &prefix) {
    int n = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        // A thread may end after the listing; its file then fails to open and is not counted.
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix)) ++n;
    }
    return n;
}

int threadsNamedLeft(const QString &prefix) {
    int left = threadsNamed(prefix);
    for (QDeadlineTimer limit(10000); left > 0 && !limit.hasExpired(); left = threadsNamed(prefix)) QThread::msleep(20);
    return left;
}

} // namespace testsupport
