#pragma once
// The thread that owns the change dispatcher and its database connections. Jobs run one after another in the
// order posted; a job hands its result back to the server's thread itself (see RealtimeService::onWorker).
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include "realtime/ChangeDispatcher.h"

namespace backend::realtime {

class DispatchThread {
public:
    DispatchThread(db::ConnSpec adminSpec, db::ConnSpec loginSpec, const SubscriptionRegistry &registry);
    ~DispatchThread();

    void post(std::function<void(ChangeDispatcher &)> job);
    // Waits for the running job, drops the queued ones and closes the connections.
    void stop();

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_anchor; // lives in the thread; jobs are queued to it
    std::unique_ptr<ChangeDispatcher> m_dispatcher;
    bool m_stopped = false;
};

} // namespace backend::realtime
