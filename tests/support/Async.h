#pragma once
// Running coroutines to completion inside tests.
#include "platform/errors/AppError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <qcoro/qcorotask.h>

namespace testsupport {

namespace detail {
template <typename T>
struct RunState {
    std::optional<T> out;
    std::exception_ptr err;
    bool done = false;
};
// The state is shared so a task that outlives a time-out never writes into a dead frame.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> st) {
    try {
        st->out = co_await task;
    } catch (...) {
        st->err = std::current_exception();
    }
    st->done = true;
}
inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::shared_ptr<RunState<bool>> st) {
    try {
        co_await task;
    } catch (...) {
        st->err = std::current_exception();
    }
    st->done = true;
}
} // namespace detail

// Spins the event loop until `done()` or the time-out. Returns whether `done()` became true: a wait whose condition
// matters is checked (`ASSERT_TRUE(waitUntil(…)) << what it saw`). The default time-out only bounds a failing wait:
// it is long, so a machine busy with every test program at once never fails a wait that would have come true.
[[nodiscard]] inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets the event loop run for `ms`: only before a check that nothing more happens. Anything a test expects to
// happen is awaited with waitUntil on that very thing.
inline void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Once more after the time: a process kept off the processor past it still runs the timers that fell due.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs a task to completion; rethrows its exception; throws std::runtime_error on time-out.
template <typename T>
T runSync(QCoro::Task<T> task, int timeoutMs = 30000) {
    auto st = std::make_shared<detail::RunState<T>>();
    detail::drive<T>(std::move(task), st);
    if (!waitUntil([&] { return st->done; }, timeoutMs)) throw std::runtime_error("runSync: time-out");
    if (st->err) std::rethrow_exception(st->err);
    return std::move(*st->out);
}

inline void runSync(QCoro::Task<> task, int timeoutMs = 30000) {
    auto st = std::make_shared<detail::RunState<bool>>();
    detail::driveVoid(std::move(task), st);
    if (!waitUntil([&] { return st->done; }, timeoutMs)) throw std::runtime_error("runSync: time-out");
    if (st->err) std::rethrow_exception(st->err);
}

// What a task throws, as the screens show it (platform::errorText); empty when it succeeds.
template <typename T>
QString failureText(QCoro::Task<T> task) {
    try {
        runSync(std::move(task));
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return {};
}

} // namespace testsupport
