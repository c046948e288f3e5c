#pragma once
// A fixed-size pool of libpq connections shared by the worker threads. A lease returns its connection on
// destruction; a broken connection is dropped and replaced on the next acquire.
#include <QMutex>
#include <QWaitCondition>
#include <memory>
#include <optional>
#include <vector>
#include "db/PgConnection.h"

namespace backend::db {

class ConnectionPool {
public:
    ConnectionPool(ConnSpec spec, int size);
    ~ConnectionPool();

    class Lease {
    public:
        Lease(ConnectionPool *pool, std::unique_ptr<PgConnection> conn) : m_pool(pool), m_conn(std::move(conn)) {}
        Lease(Lease &&) = default;
        ~Lease();
        PgConnection &operator*() const { return *m_conn; }
        PgConnection *operator->() const { return m_conn.get(); }

    private:
        ConnectionPool *m_pool;
        std::unique_ptr<PgConnection> m_conn;
    };

    // Waits for a free connection (opening one when fewer than `size` exist). Throws DbError when it cannot connect.
    Lease acquire();
    // An idle connection at once, or nothing (none idle, or callers of acquire() are waiting). Never connects.
    std::optional<Lease> tryAcquire();
    // Whether callers of acquire() are waiting for a connection.
    bool hasWaiters();
    int size() const { return m_size; }
    // Closes idle connections and refuses new leases (leases in use close when returned).
    void close();
    // Drops the idle connections (the server behind them has restarted); leases open new ones.
    void discardIdle();

private:
    void release(std::unique_ptr<PgConnection> conn);

    ConnSpec m_spec;
    int m_size;
    QMutex m_mutex;
    QWaitCondition m_available;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    int m_open = 0;
    int m_waiting = 0; // callers of acquire() waiting for a connection
    bool m_closed = false;
};

} // namespace backend::db
