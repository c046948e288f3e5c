#include "db/AsyncPipeline.h"

namespace backend::db {

namespace {
// The last finished pipeline of this thread: deleted when the next one finishes (not from inside its own
// notifier's signal, and without posting an event).
thread_local std::unique_ptr<AsyncPipeline> t_finished;
} // namespace

AsyncPipeline::AsyncPipeline(ConnectionPool::Lease lease, Done done, Release release)
    : m_lease(std::move(lease)), m_done(std::move(done)), m_release(std::move(release)) {}

AsyncPipeline::~AsyncPipeline() = default;

void AsyncPipeline::start(ConnectionPool::Lease lease, const QList<PgConnection::Step> &steps, Done done,
                          Release release) {
    auto *call = new AsyncPipeline(std::move(lease), std::move(done), std::move(release));
    // Everything is ready before the pipeline leaves: the server's answer may come at once.
    call->m_notifier = new QSocketNotifier(qintptr((*call->m_lease)->socket()), QSocketNotifier::Read, call);
    connect(call->m_notifier, &QSocketNotifier::activated, call, &AsyncPipeline::read);
    try {
        call->m_pending = (*call->m_lease)->sendPipeline(steps);
    } catch (const DbError &e) {
        call->finish({}, &e);
    }
}

void AsyncPipeline::read() {
    PgConnection &conn = **m_lease;
    try {
        const bool open = conn.consumeInput();
        if (!conn.readPipeline(m_pending)) {
            if (!open) throw DbError("08006", "connection lost");
            return; // more to come
        }
        QList<PgResult> results = conn.takePipelineResults(m_pending);
        finish(std::move(results), nullptr);
    } catch (const DbError &e) {
        finish({}, &e);
    }
}

void AsyncPipeline::finish(QList<PgResult> results, const DbError *failure) {
    m_notifier->setEnabled(false);
    // Back to the pool (a transaction the failure left open is rolled back there), or to whoever takes it.
    if (m_release) m_release(std::move(*m_lease));
    m_lease.reset();
    Done done = std::move(m_done);
    t_finished.reset(this);
    done(std::move(results), failure);
}

} // namespace backend::db
