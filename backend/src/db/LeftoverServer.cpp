/*
 * Finds the shared memory segment of an earlier server through postmaster.pid and tells whether
 * processes still hold it. The constructor reads key and id once; a missing or malformed file
 * leaves both at -1, and then the other methods do nothing.
 */
#include "db/LeftoverServer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <signal.h>
#include <sys/shm.h>

namespace backend::db {

LeftoverServer::LeftoverServer(const QString &clusterDir) {
    // Line 7 of postmaster.pid: the key and id of the server's System V segment.
    QFile pidFile(clusterDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = pidFile.readAll().split('\n');
    if (lines.size() < 7) return;
    const QList<QByteArray> fields = lines[6].simplified().split(' ');
    if (fields.size() != 2) return;
    bool keyOk = false, idOk = false;
    const long key = fields[0].toLong(&keyOk);
    const int id = fields[1].toInt(&idOk);
    if (!keyOk || !idOk || key <= 0 || id < 0) return;
    m_key = key;
    m_shmId = id;
}

bool LeftoverServer::holdsCluster() const {
    if (m_shmId < 0) return false;
    struct shmid_ds ds {};
    if (::shmctl(m_shmId, IPC_STAT, &ds) != 0) return false; // gone
    // The kernel may give the id to another segment later, so the key must match too. A segment
    // nobody is attached to does not count.
    return long(ds.shm_perm.__key) == m_key && ds.shm_nattch > 0;
}

// Looks through /proc for processes that map the segment and have postgres in their command line.
// A key of 5432001 is 52e2c1 in hex, so the text searched for is /SYSV0052e2c1.
int LeftoverServer::endProcesses() const {
    if (!holdsCluster()) return 0;
    // The kernel names the mapping "/SYSV<key as 8 hex digits>" in each attached process's maps.
    const QByteArray mapping = "/SYSV" + QByteArray::number(qulonglong(m_key), 16).rightJustified(8, '0');
    int signalled = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : pids) {
        bool ok = false;
        const pid_t pid = pid_t(name.toInt(&ok));
        if (!ok || pid <= 1) continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (!maps.open(QIODevice::ReadOnly) || !maps.readAll().contains(mapping)) continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmd.open(QIODevice::ReadOnly) || !cmd.readAll().contains("postgres")) continue;
        if (::kill(pid, SIGKILL) == 0) ++signalled;
    }
    return signalled;
}

} // namespace backend::db
