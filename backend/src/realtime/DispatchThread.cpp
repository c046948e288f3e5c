/*
 * Feeds database work to one worker thread by queuing each job to an anchor object that lives
 * there, and logs a std::exception from a job so that it does not leave the event loop. The
 * stopped flag is a plain bool, so post and stop belong on one thread.
 */
#include "realtime/DispatchThread.h"

#include <QDebug>

namespace backend::realtime {

DispatchThread::DispatchThread(db::ConnSpec adminSpec, db::ConnSpec loginSpec, const SubscriptionRegistry &registry)
    : m_anchor(std::make_unique<QObject>()),
      m_dispatcher(std::make_unique<ChangeDispatcher>(std::move(adminSpec), std::move(loginSpec), registry)) {
    m_thread.setObjectName(QStringLiteral("realtime-dispatch"));
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
}

DispatchThread::~DispatchThread() { stop(); }

void DispatchThread::post(std::function<void(ChangeDispatcher &)> job) {
    if (m_stopped) return;
    // The raw pointer stays valid inside a running job because stop() waits for the thread before
    // it destroys the dispatcher.
    ChangeDispatcher *dispatcher = m_dispatcher.get();
    QMetaObject::invokeMethod(
        m_anchor.get(),
        [dispatcher, job = std::move(job)] {
            try {
                job(*dispatcher);
            } catch (const std::exception &e) {
                qWarning().noquote() << "[Realtime] database job failed:" << e.what();
            }
        },
        Qt::QueuedConnection);
}

void DispatchThread::stop() {
    if (m_stopped) return;
    m_stopped = true;
    m_thread.quit();
    m_thread.wait();
    // The thread is gone: what is left in its queue is destroyed with the anchor.
    m_anchor.reset();
    m_dispatcher.reset();
}

} // namespace backend::realtime
