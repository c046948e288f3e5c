#pragma once
// Internals of the state container: a provider's definition and the live cell (element) a container
// keeps for it. Screens use ProviderContainer, Ref and the provider kinds instead.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::state {

class ProviderContainer;

// Thrown when cells depend on each other in a circle.
class ProviderCycleError : public std::logic_error {
public:
    explicit ProviderCycleError(const QString &message) : std::logic_error(message.toStdString()) {}
};

struct ProviderOptions {
    QString name;               // shown in diagnostics
    bool autoDispose = false;   // dropped once nothing listens to or depends on it
    bool keepPreviousWhileLoading = false;  // async cells: a reload keeps the last value
};

namespace detail {

class ElementBase;

// What a provider object points to: the recipe of a cell. The container keys its cells by this object.
class ProviderBase : public std::enable_shared_from_this<ProviderBase> {
public:
    explicit ProviderBase(ProviderOptions options) : m_options(std::move(options)) {}
    virtual ~ProviderBase() = default;
    virtual std::shared_ptr<ElementBase> createElement(ProviderContainer &container) const = 0;
    const ProviderOptions &options() const { return m_options; }

private:
    ProviderOptions m_options;
};

// Untyped part of a cell: dependency graph, freshness, clean-ups. The container drives it.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderContainer &container, std::shared_ptr<const ProviderBase> def);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    ProviderContainer &container() const { return *m_container; }
    const ProviderBase &def() const { return *m_def; }
    QString name() const;
    quint64 generation() const { return m_generation; }
    bool isBuilding() const { return m_building; }
    bool isDisposed() const { return m_disposed; }
    // Runs before the next build and on disposal (or at once when the cell is already gone).
    void addDisposer(std::function<void()> fn);
    // Asked by a build: this run shows no earlier value while it loads (a cell that keeps its value while
    // reloading, after its subject changed).
    void dropPreviousValue() { m_dropPrevious = true; }
    bool takeDropPrevious() { return std::exchange(m_dropPrevious, false); }

protected:
    // Computes the value; writes it with the typed setters, which keep it pending while building.
    virtual void build() = 0;
    // Publishes the value computed by build() (notifies when it changed).
    virtual void commitPending() = 0;
    virtual bool hasListeners() const = 0;
    // Tells listeners the cell is gone (container destroyed or cell disposed).
    virtual void closeListeners() = 0;

    // After a published change: new version, dependants marked, listeners to be called by the caller.
    void markChanged();
    // Recomputes whatever became stale.
    void flush();
    // Called by typed elements when a listener goes away.
    void listenerRemoved();

private:
    friend class platform::state::ProviderContainer;
    enum class Freshness { Clean, Check, Dirty };
    struct Dep {
        ElementBase *element;
        quint64 seenVersion;
    };

    void runDisposers();

    ProviderContainer *m_container;
    std::shared_ptr<const ProviderBase> m_def;
    const ProviderBase *m_key = nullptr;
    std::vector<Dep> m_deps;
    std::vector<ElementBase *> m_dependents;
    std::vector<std::function<void()>> m_disposers;
    quint64 m_version = 0;
    quint64 m_generation = 0;
    Freshness m_fresh = Freshness::Dirty;
    bool m_building = false;
    bool m_disposed = false;
    bool m_dropPrevious = false;
};

template <typename T>
bool sameValue(const T &a, const T &b) {
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

void logListenerFailure(const QString &cell, const QString &what);

// A cell holding a T. Values are immutable snapshots, so a listener may safely change the cell again.
template <typename T>
class Element : public ElementBase {
public:
    using Callback = std::function<void(const T *previous, const T &next)>;
    using ElementBase::ElementBase;

    bool hasValue() const { return static_cast<bool>(m_value); }
    // The current value; rethrows the error of a failed build.
    const T &value() const {
        if (m_error) std::rethrow_exception(m_error);
        if (!m_value) throw std::logic_error("state cell has no value yet");
        return *m_value;
    }
    // The value being built (pending) if any, else the published one; nullptr when there is none.
    const T *currentOrNull() const {
        if (m_pending) return m_pending.get();
        return m_value.get();
    }

    // Inside build(): becomes the built value. Otherwise: published at once.
    void setValue(T value) {
        auto snap = std::make_shared<const T>(std::move(value));
        if (isBuilding()) {
            m_pending = std::move(snap);
            m_pendingError = nullptr;
            return;
        }
        publish(std::move(snap), nullptr);
    }
    void setError(std::exception_ptr error) {
        if (isBuilding()) {
            m_pending = nullptr;
            m_pendingError = error;
            return;
        }
        publish(nullptr, error);
    }

    quint64 addListener(Callback fn, QObject *context, std::function<void()> onClosed) {
        auto l = std::make_shared<Listener>();
        l->id = ++m_nextListenerId;
        l->fn = std::move(fn);
        l->onClosed = std::move(onClosed);
        l->hasContext = context != nullptr;
        l->context = context;
        m_listeners.push_back(l);
        return l->id;
    }
    void removeListener(quint64 id) {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                m_listeners.erase(it);
                listenerRemoved();
                return;
            }
        }
    }
    // Calls one listener with the current value (for "fire immediately").
    void fireOne(quint64 id) {
        if (!m_value || m_error) return;
        auto snap = m_value;
        for (auto &l : std::vector<std::shared_ptr<Listener>>(m_listeners))
            if (l->id == id) call(*l, nullptr, *snap);
    }

protected:
    bool hasListeners() const override { return !m_listeners.empty(); }

    void commitPending() override {
        auto value = std::move(m_pending);
        auto error = m_pendingError;
        m_pending = nullptr;
        m_pendingError = nullptr;
        if (value || error) publish(std::move(value), error);
    }

    void closeListeners() override {
        auto list = std::move(m_listeners);
        m_listeners.clear();
        for (auto &l : list) {
            l->active = false;
            if (l->onClosed) l->onClosed();
        }
    }

private:
    struct Listener {
        quint64 id = 0;
        Callback fn;
        std::function<void()> onClosed;
        QPointer<QObject> context;
        bool hasContext = false;
        bool active = true;
    };

    void call(Listener &l, const T *previous, const T &next) {
        if (!l.active || (l.hasContext && !l.context)) return;
        try {
            l.fn(previous, next);
        } catch (const std::exception &e) {
            logListenerFailure(name(), QString::fromUtf8(e.what()));
        } catch (...) {
            logListenerFailure(name(), QStringLiteral("?"));
        }
    }

    void publish(std::shared_ptr<const T> value, std::exception_ptr error) {
        if (value && !m_error && m_value && sameValue(*m_value, *value)) return;
        if (!value && error && m_error == error) return;
        auto previous = std::exchange(m_value, value);
        m_error = error;
        markChanged();
        if (value) {
            // Snapshot of the listeners: callbacks may add or remove listeners.
            const auto listeners = m_listeners;
            for (auto &l : listeners) call(*l, previous.get(), *value);
        }
        flush();
    }

    std::shared_ptr<const T> m_value;
    std::exception_ptr m_error;
    std::shared_ptr<const T> m_pending;
    std::exception_ptr m_pendingError;
    std::vector<std::shared_ptr<Listener>> m_listeners;
    quint64 m_nextListenerId = 0;
};

} // namespace detail
} // namespace platform::state
