#pragma once
// A live value read again and again: the first read as soon as the stream is listened to, then one read every
// interval for as long as the listener stays. A failed read is reported on the stream as an error (after
// `onError`, which prints it) and never as an empty value; the reads go on, and the next good one brings the
// value back. Cancelling the listener ends a wait at once; a read in progress finishes without emitting.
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

template <typename T>
QCoro::Task<> runPolling(platform::StreamSink<T> sink, std::function<QCoro::Task<T>()> read, int intervalMs,
                         std::function<void(std::exception_ptr)> onError) {
    auto slot = std::make_shared<platform::Completer<bool>>();
    sink.onCancel([slot] { slot->complete(false); });
    while (!sink.isCancelled()) {
        try {
            T value = co_await read();
            if (sink.isCancelled()) co_return;
            sink.add(std::move(value));
        } catch (...) {
            if (sink.isCancelled()) co_return;
            const std::exception_ptr error = std::current_exception();
            if (onError) onError(error);
            sink.addError(error);
        }
        if (sink.isCancelled()) co_return;
        co_await pollPause(slot, intervalMs);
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
