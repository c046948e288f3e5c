#pragma once
// Single-listener streams with cancellation, for live lists and realtime feeds.
//
//   Stream<int> s([](StreamSink<int> sink) { produce(sink); });   // produce: usually a coroutine
//   Subscription sub = s.listen([](int v) { ... });               // starts the producer
//   sub.cancel();  // or destroy `sub`: nothing is delivered afterwards
//
// A producer checks `sink.isCancelled()` after every wait and stops; values pushed after cancellation are
// dropped. Callbacks always run on the listener's thread (the UI thread).
#include <QPointer>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

namespace detail {
template <typename T>
struct StreamState {
    std::function<void(T)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    std::vector<std::function<void()>> cleanups;
    bool cancelled = false;
    bool done = false;

    void runCleanups() {
        auto list = std::move(cleanups);
        cleanups.clear();
        for (auto &f : list)
            if (f) f();
    }
    void cancel() {
        if (cancelled) return;
        cancelled = true;
        onData = nullptr;
        onError = nullptr;
        onDone = nullptr;
        runCleanups();
    }
};
} // namespace detail

// What a producer pushes into. Cheap to copy; all copies refer to one listener.
template <typename T>
class StreamSink {
public:
    explicit StreamSink(std::shared_ptr<detail::StreamState<T>> st) : m_st(std::move(st)) {}

    bool isCancelled() const { return m_st->cancelled || m_st->done; }
    bool isActive() const { return !isCancelled(); }

    void add(T value) const {
        if (isCancelled() || !m_st->onData) return;
        auto keep = m_st;  // the callback may cancel
        keep->onData(std::move(value));
    }
    void addError(std::exception_ptr error) const {
        if (isCancelled()) return;
        auto keep = m_st;
        if (keep->onError) keep->onError(error);
    }
    // Ends the stream: onDone runs once and cleanups run.
    void close() const {
        if (isCancelled()) return;
        auto keep = m_st;
        keep->done = true;
        auto done = std::move(keep->onDone);
        keep->onData = nullptr;
        keep->onError = nullptr;
        keep->runCleanups();
        if (done) done();
    }
    // Runs when the listener cancels or the stream closes (unsubscribe, stop timers, ...).
    void onCancel(std::function<void()> cleanup) const {
        if (isCancelled()) {
            if (cleanup) cleanup();
            return;
        }
        m_st->cleanups.push_back(std::move(cleanup));
    }

private:
    std::shared_ptr<detail::StreamState<T>> m_st;
};

// Handle of one listener; cancels when destroyed. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&o) noexcept : m_cancel(std::move(o.m_cancel)) { o.m_cancel = nullptr; }
    Subscription &operator=(Subscription &&o) noexcept {
        if (this != &o) {
            cancel();
            m_cancel = std::move(o.m_cancel);
            o.m_cancel = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto f = std::move(m_cancel)) {
            m_cancel = nullptr;
            f();
        }
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

template <typename T>
class Stream {
public:
    using Producer = std::function<void(StreamSink<T>)>;

    Stream() = default;
    explicit Stream(Producer producer) : m_producer(std::move(producer)) {}

    // A stream that emits one value and ends.
    static Stream<T> single(T value) {
        return Stream<T>([value](StreamSink<T> sink) {
            sink.add(value);
            sink.close();
        });
    }

    bool isValid() const { return static_cast<bool>(m_producer); }

    // Starts the producer for this listener. With a `context`, callbacks stop when it is destroyed.
    Subscription listen(std::function<void(T)> onData, std::function<void(std::exception_ptr)> onError = {},
                        std::function<void()> onDone = {}, QObject *context = nullptr) const {
        auto st = std::make_shared<detail::StreamState<T>>();
        if (context) {
            QPointer<QObject> guard(context);
            st->onData = [guard, f = std::move(onData)](T v) {
                if (guard && f) f(std::move(v));
            };
            st->onError = [guard, f = std::move(onError)](std::exception_ptr e) {
                if (guard && f) f(e);
            };
            st->onDone = [guard, f = std::move(onDone)]() {
                if (guard && f) f();
            };
        } else {
            st->onData = std::move(onData);
            st->onError = std::move(onError);
            st->onDone = std::move(onDone);
        }
        if (m_producer) m_producer(StreamSink<T>(st));
        std::weak_ptr<detail::StreamState<T>> weak = st;
        // The producer holds the state through its sink; the subscription only cancels.
        return Subscription([weak]() {
            if (auto s = weak.lock()) s->cancel();
        });
    }

    // A stream whose values are converted by `fn`; a throwing conversion is reported as an error.
    template <typename U>
    Stream<U> map(std::function<U(const T &)> fn) const {
        auto producer = m_producer;
        return Stream<U>([producer, fn](StreamSink<U> out) {
            auto inner = std::make_shared<Subscription>();
            Stream<T> src(producer);
            *inner = src.listen(
                [out, fn](T v) {
                    try {
                        out.add(fn(v));
                    } catch (...) {
                        out.addError(std::current_exception());
                    }
                },
                [out](std::exception_ptr e) { out.addError(e); }, [out]() { out.close(); });
            out.onCancel([inner]() { inner->cancel(); });
        });
    }

private:
    Producer m_producer;
};

} // namespace platform
