#pragma once
// A pipeline sent on a leased connection whose results are read from the current thread's event loop, so no
// thread sits waiting for the server meanwhile.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include "db/ConnectionPool.h"

namespace backend::db {

class AsyncPipeline : public QObject {
public:
    // The results, or the failure (then `results` is empty). Called on the thread that started the pipeline,
    // after the connection has been let go; at once when the pipeline cannot even be sent.
    using Done = std::function<void(QList<PgResult> results, const DbError *failure)>;
    // Takes the connection once the pipeline has ended (by default it goes back to the pool).
    using Release = std::function<void(ConnectionPool::Lease lease)>;

    // Call from a thread with an event loop.
    static void start(ConnectionPool::Lease lease, const QList<PgConnection::Step> &steps, Done done,
                      Release release = {});

    ~AsyncPipeline() override;

private:
    AsyncPipeline(ConnectionPool::Lease lease, Done done, Release release);
    void read();
    void finish(QList<PgResult> results, const DbError *failure);

    std::optional<ConnectionPool::Lease> m_lease;
    Done m_done;
    Release m_release;
    PgConnection::PendingPipeline m_pending;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace backend::db
