#pragma once
// A live value read again and again: the first read as soon as the stream is listened to, then one read every
// interval for as long as the listener stays. A failed read is reported on the stream as an error (after
// `onError`, which prints it) and never as an empty value; the reads go on (the next one sooner, see
// `nextPollPause`), and the next good one brings the value back. Cancelling the listener ends a wait at once; a read in progress finishes without emitting.
//
//   return pollingStream<QList<BanZoneModel>>([client, store] { return readZones(client, store); }, 15000,
//                                             [](std::exception_ptr e) { qInfo() << "[X] error: " + errorText(e); });
//
// `read` must not be a coroutine lambda with captures: let it call a coroutine function with its values.
#include "platform/async/Completer.h"
#include "platform/async/Stream.h"

#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace app {

namespace detail {

// Waits `ms`; completing `*slot` (the listener went away) ends the wait early.
QCoro::Task<> pollPause(std::shared_ptr<platform::Completer<bool>> slot, int ms);

// After a failed read the next one comes sooner than the interval, so a screen left on its error view does not
// wait a whole interval for a passing fault (a busy back end, a dropped connection) to clear.
constexpr int kRetryAfterFailureMs = 3000;
inline int nextPollPause(int intervalMs, bool lastReadFailed) {
    return lastReadFailed && intervalMs > kRetryAfterFailureMs ? kRetryAfterFailureMs : intervalMs;
}

template <typename T>
QCoro::Task<> runPolling(platform::StreamSink<T> sink, std::function<QCoro::Task<T>()> read, int intervalMs,
                         std::function<void(std::exception_ptr)> onError) {
    auto slot = std::make_shared<platform::Completer<bool>>();
    sink.onCancel([slot] { slot->complete(false); });
    while (!sink.isCancelled()) {
        bool failed = false;
        try {
            T value = co_await read();
            if (sink.isCancelled()) co_return;
            sink.add(std::move(value));
        } catch (...) {
            if (sink.isCancelled()) co_return;
            const std::exception_ptr error = std::current_exception();
            if (onError) onError(error);
            sink.addError(error);
            failed = true;
        }
        if (sink.isCancelled()) co_return;
        co_await pollPause(slot, nextPollPause(intervalMs, failed));
    }
}

} // namespace detail

template <typename T>
platform::Stream<T> pollingStream(std::function<QCoro::Task<T>()> read, int intervalMs,
                                  std::function<void(std::exception_ptr)> onError = {}) {
    return platform::Stream<T>([read, intervalMs, onError](platform::StreamSink<T> sink) {
        detail::runPolling<T>(sink, read, intervalMs, onError);
    });
}

} // namespace app
