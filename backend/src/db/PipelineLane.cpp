/*
 * Decides whether a job runs at once, waits its turn or goes to a worker. submit() makes the first
 * choice, start() counts the pipeline as in flight, and ended() receives the lease back and
 * refills from the queue. Lanes are thread_local and keyed by pool, so queue and count are kept
 * per thread and carry no lock.
 */
#include "db/PipelineLane.h"

#include <map>
#include <memory>

namespace backend::db {

PipelineLane &PipelineLane::of(ConnectionPool &pool) {
    thread_local std::map<ConnectionPool *, std::unique_ptr<PipelineLane>> lanes;
    auto &lane = lanes[&pool];
    if (!lane) lane.reset(new PipelineLane(pool));
    return *lane;
}

void PipelineLane::submit(Job job) {
    // Waiting jobs keep their turn: a new one tries the pool only when the queue is empty.
    if (m_queue.empty())
        if (auto lease = m_pool.tryAcquire()) return start(std::move(*lease), std::move(job));
    // Only ended() drains the queue, so a job may wait only while some pipeline is in flight.
    if (m_inFlight == 0 || m_queue.size() >= kMaxWaiting) return job.toWorker();
    m_queue.push_back(std::move(job));
}

void PipelineLane::start(ConnectionPool::Lease lease, Job job) {
    ++m_inFlight;
    AsyncPipeline::start(std::move(lease), job.steps, std::move(job.done),
                         [this](ConnectionPool::Lease ended) { this->ended(std::move(ended)); });
}

void PipelineLane::ended(ConnectionPool::Lease lease) {
    --m_inFlight;
    // The next waiting job takes the connection unless a worker waits for one.
    if (!m_queue.empty() && lease->isHealthy() && !lease->inTransaction() && !m_pool.hasWaiters()) {
        Job next = std::move(m_queue.front());
        m_queue.pop_front();
        start(std::move(lease), std::move(next));
    } else {
        // The local dies at this brace, so the connection is released before the loop below asks
        // for idle ones.
        ConnectionPool::Lease back = std::move(lease); // to the pool
    }
    while (!m_queue.empty()) {
        auto idle = m_pool.tryAcquire();
        if (!idle) break;
        Job next = std::move(m_queue.front());
        m_queue.pop_front();
        start(std::move(*idle), std::move(next));
    }
    // Nothing of this thread's left to wait for: the rest goes to workers.
    if (m_inFlight == 0)
        while (!m_queue.empty()) {
            Job next = std::move(m_queue.front());
            m_queue.pop_front();
            next.toWorker();
        }
}

} // namespace backend::db
