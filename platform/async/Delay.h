#pragma once
// Non-blocking waits for coroutines.
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <chrono>

namespace platform {

// Resumes after `ms` milliseconds on the calling thread's event loop.
inline QCoro::Task<> delay(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(ms < 0 ? 0 : ms));
    co_await timer;
}

} // namespace platform
