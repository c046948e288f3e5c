#pragma once
// The kinds of cells. A cell is declared `extern` in its group's header and defined once, at namespace scope,
// in the group's .cpp (a definition in a header compiles its build function into every file that includes it):
//
//   // KhoProviders.h
//   extern const Provider<std::shared_ptr<KhoRepository>> khoRepositoryProvider;
//
//   // KhoProviders.cpp
//   // computed: re-runs when a watched cell changes
//   const Provider<std::shared_ptr<KhoRepository>> khoRepositoryProvider(
//       [](Ref ref) { return std::make_shared<KhoRepository>(ref.watch(productRepositoryProvider)); },
//       {.name = "khoRepositoryProvider"});
//   // state: a value with set/update
//   const StateProvider<int> navTabProvider([](Ref) { return 0; }, {.name = "navTabProvider"});
//   // future: loading → data / error
//   const FutureProvider<QString> shopNameProvider(
//       [](Ref ref) -> QCoro::Task<QString> { co_return co_await ref.read(settingsRepositoryProvider)->shopName(); });
//   // stream: every emitted value; the subscription ends when the cell re-runs or is disposed
//   const StreamProvider<QList<Product>> allProductsProvider([](Ref ref) { ... return stream; });
//
// Build functions that are coroutines take their parameters by value and must not capture anything the
// provider does not own (a captureless lambda is the safe form). A cell read while other globals are still
// being constructed is not supported: cells are read at run time only.
#include "platform/async/Stream.h"
#include "platform/state/AsyncValue.h"
#include "platform/state/Family.h"
#include "platform/state/Ref.h"

#include <qcoro/qcorotask.h>

namespace platform::state {

namespace detail {

template <typename E, typename Fn>
struct FnDef : ProviderBase {
    FnDef(Fn f, ProviderOptions o) : ProviderBase(std::move(o)), fn(std::move(f)) {}
    std::shared_ptr<ElementBase> createElement(ProviderContainer &c) const override {
        return std::make_shared<E>(c, shared_from_this());
    }
    Fn fn;
};

// Provider and StateProvider: a value computed by a function of Ref.
template <typename T>
class ComputedElement : public Element<T> {
public:
    using Fn = std::function<T(Ref)>;
    using Element<T>::Element;

protected:
    void build() override {
        const auto &def = static_cast<const FnDef<ComputedElement, Fn> &>(this->def());
        try {
            this->setValue(def.fn(Ref(this->container(), this->weak_from_this(), this->generation())));
        } catch (...) {
            this->setError(std::current_exception());
        }
    }
};

template <typename T>
class AsyncElementBase : public Element<AsyncValue<T>> {
public:
    using Element<AsyncValue<T>>::Element;

protected:
    AsyncValue<T> startValue() const {
        const auto *current = this->currentOrNull();
        if (this->def().options().keepPreviousWhileLoading && current) return AsyncValue<T>::reloading(*current);
        return AsyncValue<T>::loading();
    }
    // Delivers a result of run `generation` unless the cell has moved on or is gone.
    static void deliver(const std::weak_ptr<ElementBase> &weak, quint64 generation, AsyncValue<T> value) {
        auto el = weak.lock();
        if (!el || el->isDisposed() || el->generation() != generation) return;
        static_cast<AsyncElementBase &>(*el).setValue(std::move(value));
    }
    // Awaits a build task; `keep` holds whatever the task's coroutine needs alive.
    static QCoro::Task<> drive(std::weak_ptr<ElementBase> weak, quint64 generation, std::shared_ptr<const void> keep,
                               QCoro::Task<T> task) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await task);
        } catch (...) {
            result = AsyncValue<T>::error(std::current_exception());
        }
        deliver(weak, generation, std::move(result));
        keep.reset();
    }
};

template <typename T>
class FutureElement : public AsyncElementBase<T> {
public:
    using Fn = std::function<QCoro::Task<T>(Ref)>;
    using AsyncElementBase<T>::AsyncElementBase;

protected:
    void build() override {
        auto def = std::static_pointer_cast<const FnDef<FutureElement, Fn>>(this->def().shared_from_this());
        this->setValue(this->startValue());
        try {
            QCoro::Task<T> task = def->fn(Ref(this->container(), this->weak_from_this(), this->generation()));
            if (this->takeDropPrevious()) this->setValue(AsyncValue<T>::loading());
            this->drive(this->weak_from_this(), this->generation(), def, std::move(task));
        } catch (...) {
            this->takeDropPrevious();
            this->setValue(AsyncValue<T>::error(std::current_exception()));
        }
    }
};

template <typename T>
class StreamElement : public AsyncElementBase<T> {
public:
    using Fn = std::function<platform::Stream<T>(Ref)>;
    using AsyncElementBase<T>::AsyncElementBase;

protected:
    void build() override {
        const auto &def = static_cast<const FnDef<StreamElement, Fn> &>(this->def());
        this->setValue(this->startValue());
        try {
            platform::Stream<T> stream = def.fn(Ref(this->container(), this->weak_from_this(), this->generation()));
            if (this->takeDropPrevious()) this->setValue(AsyncValue<T>::loading());
            std::weak_ptr<ElementBase> weak = this->weak_from_this();
            const quint64 gen = this->generation();
            auto sub = std::make_shared<platform::Subscription>(stream.listen(
                [weak, gen](T v) { AsyncElementBase<T>::deliver(weak, gen, AsyncValue<T>::data(std::move(v))); },
                [weak, gen](std::exception_ptr e) { AsyncElementBase<T>::deliver(weak, gen, AsyncValue<T>::error(e)); }));
            this->addDisposer([sub]() { sub->cancel(); });
        } catch (...) {
            this->takeDropPrevious();
            this->setValue(AsyncValue<T>::error(std::current_exception()));
        }
    }
};

} // namespace detail

// A value computed from other cells; re-runs when a watched cell changes. Read-only.
template <typename T>
class Provider {
public:
    using Value = T;
    using ElementType = detail::ComputedElement<T>;
    using BuildFn = typename ElementType::Fn;

    explicit Provider(BuildFn fn, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, BuildFn>>(std::move(fn), std::move(options))) {}

    template <typename Arg, typename F>
    static Family<Arg, Provider> family(F fn, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<T(Ref, Arg)>>(std::move(fn));
        return Family<Arg, Provider>([shared, options](const Arg &arg) {
            return Provider([shared, arg](Ref ref) { return (*shared)(std::move(ref), arg); },
                            detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

// A value with set/update (ProviderContainer::set). Its function gives the initial value; when it watches
// other cells, a change of theirs resets the value.
template <typename T>
class StateProvider {
public:
    using Value = T;
    using ElementType = detail::ComputedElement<T>;
    using BuildFn = typename ElementType::Fn;
    static constexpr bool settable = true;

    explicit StateProvider(BuildFn initial, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, BuildFn>>(std::move(initial), std::move(options))) {}

    template <typename Arg, typename F>
    static Family<Arg, StateProvider> family(F fn, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<T(Ref, Arg)>>(std::move(fn));
        return Family<Arg, StateProvider>([shared, options](const Arg &arg) {
            return StateProvider([shared, arg](Ref ref) { return (*shared)(std::move(ref), arg); },
                                 detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

// An asynchronous value from a task: loading, then data or error. Re-runs (loading again) when invalidated
// or when a watched cell changes; a result of an older run is dropped.
template <typename T>
class FutureProvider {
public:
    using Value = AsyncValue<T>;
    using ElementType = detail::FutureElement<T>;
    using BuildFn = typename ElementType::Fn;

    explicit FutureProvider(BuildFn fn, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, BuildFn>>(std::move(fn), std::move(options))) {}

    template <typename Arg, typename F>
    static Family<Arg, FutureProvider> family(F fn, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<QCoro::Task<T>(Ref, Arg)>>(std::move(fn));
        return Family<Arg, FutureProvider>([shared, options](const Arg &arg) {
            return FutureProvider([shared, arg](Ref ref) { return (*shared)(std::move(ref), arg); },
                                  detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

// The latest value of a stream: loading until the first value, then data (or error). The subscription is
// cancelled when the cell re-runs (a new one starts) or is disposed.
template <typename T>
class StreamProvider {
public:
    using Value = AsyncValue<T>;
    using ElementType = detail::StreamElement<T>;
    using BuildFn = typename ElementType::Fn;

    explicit StreamProvider(BuildFn fn, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, BuildFn>>(std::move(fn), std::move(options))) {}

    template <typename Arg, typename F>
    static Family<Arg, StreamProvider> family(F fn, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<platform::Stream<T>(Ref, Arg)>>(std::move(fn));
        return Family<Arg, StreamProvider>([shared, options](const Arg &arg) {
            return StreamProvider([shared, arg](Ref ref) { return (*shared)(std::move(ref), arg); },
                                  detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

} // namespace platform::state
