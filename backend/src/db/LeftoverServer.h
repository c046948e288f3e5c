#pragma once
// What a PostgreSQL server that was killed leaves behind: its backends and helper processes go on holding the
// cluster's shared memory until they notice and end (late on a loaded machine, or never while stuck), and a
// new server refuses to start on the cluster until then ("pre-existing shared memory block … is still in use").
#include <QString>

namespace backend::db {

class LeftoverServer {
public:
    // The segment the cluster's postmaster.pid names (none when the file is gone or names none).
    explicit LeftoverServer(const QString &clusterDir);

    // Whether processes are still attached to that segment.
    bool holdsCluster() const;
    // Ends (SIGKILL) the PostgreSQL processes still attached to it; returns how many were signalled.
    int endProcesses() const;

private:
    long m_key = -1;
    int m_shmId = -1;
};

} // namespace backend::db
