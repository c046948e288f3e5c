#pragma once
// The value of an asynchronous cell: loading, data or error.
//
//   AsyncValue<int> v = container.read(shopCountProvider);
//   v.when([](const int &n) { show(n); },
//          [](std::exception_ptr e) { showError(platform::errorText(e)); },
//          [] { showSpinner(); });
//
// A cell asked to keep its previous value while reloading is loading *and* has a value (`isReloading()`);
// `when` then shows the data.
#include "platform/errors/AppError.h"

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform::state {

template <typename T>
class AsyncValue {
public:
    using ValueType = T;

    // Loading without a value.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue a;
        a.m_loading = false;
        a.m_value = std::move(value);
        return a;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue a;
        a.m_loading = false;
        a.m_error = error;
        return a;
    }
    // Loading that keeps the value of `previous`, if it has one.
    static AsyncValue reloading(const AsyncValue &previous) {
        AsyncValue a;
        a.m_value = previous.m_value;
        return a;
    }

    bool isLoading() const { return m_loading; }
    bool isReloading() const { return m_loading && m_value.has_value(); }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }

    // The value; rethrows the error, or throws std::logic_error while loading without a value. Of a temporary
    // (`container.read(cell).value()`) it is a copy, so no reference outlives the statement.
    const T &value() const & {
        if (m_value) return *m_value;
        if (m_error) std::rethrow_exception(m_error);
        throw std::logic_error("AsyncValue: no value yet");
    }
    T value() && {
        if (m_value) return std::move(*m_value);
        if (m_error) std::rethrow_exception(m_error);
        throw std::logic_error("AsyncValue: no value yet");
    }
    // A pointer into the value: only of a value that outlives the call (a temporary's would dangle).
    const T *valueOrNull() const & { return m_value ? &*m_value : nullptr; }
    const T *valueOrNull() && = delete;
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    std::exception_ptr error() const { return m_error; }
    // The error as the screens show it (after "Lỗi: ").
    QString errorText() const { return platform::errorText(m_error); }

    // data(const T&) when there is a value (also while reloading), error(std::exception_ptr) after a failure,
    // loading() otherwise. All three return the same type.
    template <typename D, typename E, typename L>
    auto when(D &&data, E &&error, L &&loading) const {
        if (m_value) return data(*m_value);
        if (m_error && !m_loading) return error(m_error);
        return loading();
    }

    bool operator==(const AsyncValue &o) const {
        if (m_loading != o.m_loading || m_error != o.m_error || m_value.has_value() != o.m_value.has_value())
            return false;
        if (!m_value) return true;
        if constexpr (std::equality_comparable<T>)
            return *m_value == *o.m_value;
        else
            return false;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading = true;
};

} // namespace platform::state
