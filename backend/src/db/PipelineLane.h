#pragma once
// The one-round-trip pipelines of one request thread. A pipeline goes out at once on an idle pool connection;
// without one it waits for one of this thread's pipelines to end and gets that connection straight away; a
// thread with none in flight (or too many waiting) hands it to a worker instead. Connections go back to the pool
// whenever callers of acquire() wait for one, so workers are never starved.
#include <QList>
#include <deque>
#include <functional>
#include "db/AsyncPipeline.h"

namespace backend::db {

class PipelineLane {
public:
    struct Job {
        QList<PgConnection::Step> steps;
        AsyncPipeline::Done done;
        std::function<void()> toWorker; // runs the job elsewhere (called on this thread)
    };

    // The lane of the calling thread, for this pool.
    static PipelineLane &of(ConnectionPool &pool);

    void submit(Job job);
    int inFlight() const { return m_inFlight; }
    size_t waiting() const { return m_queue.size(); }

    static constexpr size_t kMaxWaiting = 256;

private:
    explicit PipelineLane(ConnectionPool &pool) : m_pool(pool) {}
    void start(ConnectionPool::Lease lease, Job job);
    void ended(ConnectionPool::Lease lease);

    ConnectionPool &m_pool;
    std::deque<Job> m_queue;
    int m_inFlight = 0;
};

} // namespace backend::db
