#pragma once
// A wait with an upper bound: the task's value, or none once `ms` milliseconds have passed (the task keeps
// running; its late result or error is dropped). An error of the task before the limit is rethrown.
//
//   std::optional<QString> path = co_await platform::withTimeout(FilePicker::pickImage(source), 60000);
//   if (!path) ... time is up
#include "platform/async/Completer.h"

#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

namespace detail {
template <typename T>
QCoro::Task<> forwardResult(QCoro::Task<T> task, Completer<std::optional<T>> done) {
    try {
        T value = co_await task;
        done.complete(std::optional<T>(std::move(value)));
    } catch (...) {
        done.completeError(std::current_exception());
    }
}
} // namespace detail

template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, int ms) {
    Completer<std::optional<T>> done;
    QTimer::singleShot(ms < 0 ? 0 : ms, [done] { done.complete(std::nullopt); });
    detail::forwardResult<T>(std::move(task), done);
    co_return co_await done.future();
}

} // namespace platform
