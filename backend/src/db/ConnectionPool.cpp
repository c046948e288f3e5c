/*
 * Lends out idle connections and opens new ones while fewer than m_size are open. m_open counts
 * idle, leased and still connecting ones together, so a path that drops a connection also lowers
 * it. A Lease gives its connection back through release(), which wakes a waiter in acquire(). The
 * pool must therefore outlive its leases.
 */
#include "db/ConnectionPool.h"

namespace backend::db {

ConnectionPool::ConnectionPool(ConnSpec spec, int size) : m_spec(std::move(spec)), m_size(size < 1 ? 1 : size) {}

ConnectionPool::~ConnectionPool() { close(); }

ConnectionPool::Lease::~Lease() {
    if (m_conn) m_pool->release(std::move(m_conn));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (m_closed) throw DbError("08003", "the connection pool is closed");
        while (!m_idle.empty()) {
            auto conn = std::move(m_idle.back());
            m_idle.pop_back();
            if (conn->isAlive()) return Lease(this, std::move(conn));
            --m_open; // its server went away: a new connection takes its place
        }
        if (m_open < m_size) {
            // The slot is counted before the lock is let go, so other callers are not held up by
            // the connecting and cannot go past m_size meanwhile. A failed connect gives the slot
            // back and wakes a waiter to try in its turn.
            ++m_open;
            lock.unlock();
            try {
                return Lease(this, PgConnection::connect(m_spec));
            } catch (...) {
                lock.relock();
                --m_open;
                m_available.wakeOne();
                throw;
            }
        }
        ++m_waiting;
        m_available.wait(&m_mutex);
        --m_waiting;
    }
}

bool ConnectionPool::hasWaiters() {
    QMutexLocker lock(&m_mutex);
    return m_waiting > 0;
}

std::optional<ConnectionPool::Lease> ConnectionPool::tryAcquire() {
    QMutexLocker lock(&m_mutex);
    // Callers already waiting in acquire() go first.
    if (m_closed || m_waiting > 0) return std::nullopt;
    while (!m_idle.empty()) {
        auto conn = std::move(m_idle.back());
        m_idle.pop_back();
        if (conn->isAlive()) return Lease(this, std::move(conn));
        --m_open;
    }
    return std::nullopt;
}

void ConnectionPool::release(std::unique_ptr<PgConnection> conn) {
    // The rollback is a round trip to the server, so it runs before the mutex is taken.
    if (conn->isHealthy() && conn->inTransaction()) {
        try {
            conn->exec("ROLLBACK");
        } catch (const DbError &) {
        }
    }
    QMutexLocker lock(&m_mutex);
    if (m_closed || !conn->isHealthy()) {
        --m_open;
        lock.unlock();
        conn.reset();
    } else {
        m_idle.push_back(std::move(conn));
    }
    m_available.wakeOne();
}

void ConnectionPool::discardIdle() {
    std::vector<std::unique_ptr<PgConnection>> idle;
    QMutexLocker lock(&m_mutex);
    idle.swap(m_idle);
    m_open -= int(idle.size());
    m_available.wakeAll();
}

void ConnectionPool::close() {
    std::vector<std::unique_ptr<PgConnection>> idle;
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
        idle.swap(m_idle);
        m_open -= int(idle.size());
        m_available.wakeAll();
    }
}

} // namespace backend::db
