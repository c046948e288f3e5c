#pragma once
// A value that arrives later, awaited by any number of coroutines.
//
//   platform::Completer<int> c;
//   QCoro::Task<int> t = c.future();   // suspends until completed
//   c.complete(42);                     // waiters resume from the event loop, not inside complete()
//
// Copies share one state. A completer that is dropped without completing leaves its waiters suspended,
// so owners complete (or fail) it when they go away.
#include <QCoreApplication>
#include <QMetaObject>
#include <qcoro/qcorotask.h>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

template <typename T>
class Completer {
public:
    Completer() : m_st(std::make_shared<State>()) {}

    bool isCompleted() const { return m_st->done; }

    // The first completion wins; later ones are ignored. Returns whether this call completed it.
    bool complete(T value) const {
        if (m_st->done) return false;
        m_st->value = std::move(value);
        finish();
        return true;
    }
    bool completeError(std::exception_ptr error) const {
        if (m_st->done) return false;
        m_st->error = error;
        finish();
        return true;
    }

    // Resolves with the value or rethrows the error.
    QCoro::Task<T> future() const { return wait(m_st); }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<State> st;
        bool await_ready() const noexcept { return st->done; }
        void await_suspend(std::coroutine_handle<> h) { st->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    void finish() const {
        m_st->done = true;
        auto waiters = std::move(m_st->waiters);
        m_st->waiters.clear();
        for (auto h : waiters) {
            // Resumed from the event loop so the completing code finishes first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
        }
    }

    static QCoro::Task<T> wait(std::shared_ptr<State> st) {
        if (!st->done) {
            Awaiter awaiter{st};
            co_await awaiter;
        }
        if (st->error) std::rethrow_exception(st->error);
        // A copy: QCoro moves from an lvalue handed to co_return, which would empty the shared value.
        co_return T(*st->value);
    }

    std::shared_ptr<State> m_st;
};

} // namespace platform
