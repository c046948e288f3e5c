#pragma once
// The registry of shared state cells: one per app run (`instance()`), a fresh one per test (`Scope`).
//
//   auto &c = ProviderContainer::instance();
//   int tab = c.read(navTabProvider);                       // creates the cell on first read
//   c.set(navTabProvider, 3);                               // state cells
//   c.notifier(sessionProvider).clear();                    // notifier cells
//   c.watch(this, sessionProvider, [this](const SessionData &s) { render(s); });   // now and on change,
//                                                           // until `this` (a QObject) is destroyed
//   c.invalidate(shopNameProvider);                         // re-runs it; dependants follow
//
// Cells are created on first read and kept for the run (auto-dispose cells are dropped once nothing listens
// to or depends on them). Everything runs on the UI thread. A change recomputes the dependent cells
// synchronously before the changing call returns; each listener hears a change once, in the order the
// cells settle. Cells that depend on each other in a circle throw ProviderCycleError.
#include "platform/async/Completer.h"
#include "platform/async/Stream.h"
#include "platform/state/AsyncValue.h"
#include "platform/state/Element.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <unordered_map>

namespace platform::state {

class Ref;

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    // The app-wide container (or the one of the innermost live Scope).
    static ProviderContainer &instance();

    // A fresh container that stands in for the app-wide one while the scope lives (tests).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        ProviderContainer &container() { return *m_container; }

    private:
        std::unique_ptr<ProviderContainer> m_container;
    };

    // Current value (async cells: their AsyncValue). Rethrows the error of a failed computed cell.
    template <typename P>
    typename P::Value read(const P &provider) {
        return element(provider).value();
    }

    // The notifier object of a notifier cell (creating the cell if needed).
    template <typename P>
    typename P::NotifierType &notifier(const P &provider) {
        return element(provider).notifier();
    }

    // State cells (StateProvider); notifier cells change through their notifier.
    template <typename P>
    void set(const P &provider, typename P::Value value) {
        static_assert(requires { P::settable; }, "only state cells are set from outside");
        element(provider).setValue(std::move(value));
    }
    template <typename P, typename F>
    void update(const P &provider, F fn) {
        static_assert(requires { P::settable; }, "only state cells are updated from outside");
        auto &e = element(provider);
        e.setValue(fn(e.value()));
    }

    // Calls `fn(next)` or `fn(const Value *previous, next)` on every change until the subscription ends.
    // With `fireImmediately`, calls it at once with the current value (previous = nullptr).
    template <typename P, typename F>
    [[nodiscard]] platform::Subscription listen(const P &provider, F fn, bool fireImmediately = false) {
        return platform::Subscription(subscribe(provider, std::move(fn), nullptr, fireImmediately, {}));
    }
    // The same, bound to `context`: ends when the context is destroyed; never calls into a destroyed one.
    template <typename P, typename F>
    void listen(QObject *context, const P &provider, F fn, bool fireImmediately = false) {
        Q_ASSERT(context);
        subscribe(provider, std::move(fn), context, fireImmediately, {});
    }
    // listen(context, …) firing at once: how a widget renders a cell now and on every change.
    template <typename P, typename F>
    void watch(QObject *context, const P &provider, F fn) {
        listen(context, provider, std::move(fn), true);
    }

    // Re-runs the cell if it exists (its clean-ups first); dependants follow. A cell not yet created stays so.
    template <typename P>
    void invalidate(const P &provider) {
        invalidateKey(provider.base().get());
    }
    // invalidate + read.
    template <typename P>
    typename P::Value refresh(const P &provider) {
        invalidate(provider);
        return read(provider);
    }
    template <typename P>
    bool exists(const P &provider) const {
        return m_elements.count(provider.base().get()) > 0;
    }

    // Waits until an async cell is no longer loading; gives its value or throws its error.
    template <typename P>
    QCoro::Task<typename P::Value::ValueType> future(const P &provider) {
        return awaitSettled<P>(this, provider);
    }

    // Cells of `original` are built from `replacement` (same kind). Set before the cell is first read.
    template <typename P>
    void overrideWith(const P &original, const P &replacement) {
        m_overrides[original.base().get()] = replacement.base();
    }

    // For Ref; not for screens.
    template <typename P>
    typename P::ElementType &element(const P &provider) {
        return static_cast<typename P::ElementType &>(ensure(provider.base()));
    }
    // Records that `dependent` (in its run `generation`) watches `target`. Throws ProviderCycleError.
    void addDependency(detail::ElementBase &dependent, quint64 generation, detail::ElementBase &target);

private:
    friend class detail::ElementBase;
    friend class Ref;

    // Adds a listener; returns what removes it.
    template <typename P, typename F>
    std::function<void()> subscribe(const P &provider, F fn, QObject *context, bool fireImmediately,
                                     std::function<void()> onClosed) {
        using V = typename P::Value;
        using E = detail::Element<V>;
        E &e = element(provider);
        typename E::Callback cb;
        if constexpr (std::is_invocable_v<F &, const V *, const V &>) {
            cb = [fn = std::move(fn)](const V *previous, const V &next) mutable { fn(previous, next); };
        } else {
            static_assert(std::is_invocable_v<F &, const V &>, "listener takes (next) or (previous*, next)");
            cb = [fn = std::move(fn)](const V *, const V &next) mutable { fn(next); };
        }
        const quint64 id = e.addListener(std::move(cb), context, std::move(onClosed));
        std::weak_ptr<detail::ElementBase> weak = e.shared_from_this();
        auto remove = [weak, id]() {
            if (auto el = weak.lock()) static_cast<E &>(*el).removeListener(id);
        };
        if (context) QObject::connect(context, &QObject::destroyed, this, remove);
        if (fireImmediately) e.fireOne(id);
        return remove;
    }

    template <typename P>
    static QCoro::Task<typename P::Value::ValueType> awaitSettled(ProviderContainer *self, P provider) {
        using V = typename P::Value;
        platform::Completer<V> settled;
        auto closed = [settled]() {
            settled.completeError(std::make_exception_ptr(std::logic_error("state cell disposed while awaited")));
        };
        platform::Subscription sub(self->subscribe(
            provider,
            [settled](const V &v) {
                if (!v.isLoading()) settled.complete(v);
            },
            nullptr, true, closed));
        V v = co_await settled.future();
        co_return v.value();
    }

    detail::ElementBase &ensure(const std::shared_ptr<const detail::ProviderBase> &def);
    void ensureFresh(detail::ElementBase &e);
    void rebuild(detail::ElementBase &e);
    void markDependents(detail::ElementBase &e);
    void enqueue(detail::ElementBase &e);
    void flush();
    void invalidateKey(const detail::ProviderBase *key);
    void invalidateElement(detail::ElementBase &e);
    void detachDependencies(detail::ElementBase &e);
    void scheduleDisposeCheck(detail::ElementBase &e);
    void disposeElement(detail::ElementBase &e);
    bool dependsOn(const detail::ElementBase &from, const detail::ElementBase &target) const;

    std::unordered_map<const detail::ProviderBase *, std::shared_ptr<detail::ElementBase>> m_elements;
    std::unordered_map<const detail::ProviderBase *, std::shared_ptr<const detail::ProviderBase>> m_overrides;
    std::deque<std::weak_ptr<detail::ElementBase>> m_queue;
    int m_buildDepth = 0;
    bool m_flushing = false;
    bool m_disposing = false;
};

} // namespace platform::state
