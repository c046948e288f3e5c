#pragma once
// A value that arrives once through a callback and is awaited by one coroutine. The waiting coroutine resumes
// through the event loop, never inside the callback that resolved it.
#include <QTimer>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace platform::backend::detail {

template <typename T>
class OneShot : public std::enable_shared_from_this<OneShot<T>> {
public:
    static std::shared_ptr<OneShot> create() { return std::shared_ptr<OneShot>(new OneShot); }

    bool isDone() const { return m_value.has_value() || m_error; }

    void resolve(T value) {
        if (isDone()) return;
        m_value = std::move(value);
        wake();
    }
    void reject(std::exception_ptr error) {
        if (isDone()) return;
        m_error = error;
        wake();
    }

    auto operator co_await() {
        struct Awaiter {
            std::shared_ptr<OneShot> self;
            bool await_ready() const noexcept { return self->isDone(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { self->m_waiter = h; }
            T await_resume() {
                if (self->m_error) std::rethrow_exception(self->m_error);
                return std::move(*self->m_value);
            }
        };
        return Awaiter{this->shared_from_this()};
    }

private:
    OneShot() = default;
    void wake() {
        if (auto h = std::exchange(m_waiter, nullptr)) QTimer::singleShot(0, [h] { h.resume(); });
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace platform::backend::detail
