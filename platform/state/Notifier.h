#pragma once
// Notifier cells: a class that holds the state and the operations that change it.
//
//   class NavTabNotifier : public Notifier<int> {
//   public:
//       int build() override { return 0; }                 // initial state; may ref().watch(...)
//       void select(int tab) { setState(tab); }
//   };
//   inline const NotifierProvider<NavTabNotifier> navTabProvider({.name = "navTabProvider"});
//   container.notifier(navTabProvider).select(3);          // listeners hear 3
//
//   class NavSlotsNotifier : public AsyncNotifier<QList<int>> {
//   public:
//       QCoro::Task<QList<int>> build() override { co_return co_await readSlots(); }
//   };
//   inline const AsyncNotifierProvider<NavSlotsNotifier> navSlotsProvider;
//
// One notifier object per cell; when a watched cell changes, build() runs again on the same object
// (state() there still gives the previous state). An async build watches its cells before its first co_await.
// A notifier method that awaits must check `ref().mounted()` (or hold what it needs) after each co_await
// only when its cell can be disposed (auto-dispose or container end); otherwise the object lives for the run.
#include "platform/state/Providers.h"

#include <optional>

namespace platform::state {

namespace detail {
template <typename N>
class NotifierElement;
template <typename N>
class AsyncNotifierElement;
} // namespace detail

template <typename T>
class Notifier {
public:
    using State = T;
    virtual ~Notifier() = default;
    // The initial state. Runs on first read and again when a watched cell changes.
    virtual T build() = 0;

    // The state; throws std::logic_error before build() has produced one. Copy it to keep it across changes.
    const T &state() const {
        const T *current = m_element ? m_element->currentOrNull() : nullptr;
        if (!current) throw std::logic_error("notifier has no state yet");
        return *current;
    }
    // Publishes a new state (listeners and dependants hear it unless it equals the old one).
    void setState(T value) {
        if (m_element) m_element->setValue(std::move(value));
    }
    template <typename F>
    void update(F fn) {
        setState(fn(state()));
    }
    const Ref &ref() const { return *m_ref; }

private:
    template <typename>
    friend class detail::NotifierElement;
    detail::Element<T> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

template <typename T>
class AsyncNotifier {
public:
    using State = AsyncValue<T>;
    using ValueType = T;
    virtual ~AsyncNotifier() = default;
    // Loads the state; the cell is loading meanwhile. Runs again when a watched cell changes.
    virtual QCoro::Task<T> build() = 0;

    const AsyncValue<T> &state() const {
        const AsyncValue<T> *current = m_element ? m_element->currentOrNull() : nullptr;
        if (!current) throw std::logic_error("notifier has no state yet");
        return *current;
    }
    void setState(AsyncValue<T> value) {
        if (m_element) m_element->setValue(std::move(value));
    }
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
    const Ref &ref() const { return *m_ref; }

private:
    template <typename>
    friend class detail::AsyncNotifierElement;
    detail::Element<AsyncValue<T>> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

namespace detail {

template <typename N>
class NotifierElement : public Element<typename N::State> {
public:
    using Factory = std::function<std::shared_ptr<N>()>;
    using Element<typename N::State>::Element;
    ~NotifierElement() override {
        if (m_notifier) m_notifier->m_element = nullptr;
    }
    N &notifier() { return *m_notifier; }

protected:
    void build() override {
        if (!m_notifier) {
            m_notifier = static_cast<const FnDef<NotifierElement, Factory> &>(this->def()).fn();
            m_notifier->m_element = this;
        }
        m_notifier->m_ref.emplace(this->container(), this->weak_from_this(), this->generation());
        try {
            this->setValue(m_notifier->build());
        } catch (...) {
            this->setError(std::current_exception());
        }
    }

private:
    std::shared_ptr<N> m_notifier;
};

template <typename N>
class AsyncNotifierElement : public AsyncElementBase<typename N::ValueType> {
public:
    using T = typename N::ValueType;
    using Factory = std::function<std::shared_ptr<N>()>;
    using AsyncElementBase<T>::AsyncElementBase;
    ~AsyncNotifierElement() override {
        if (m_notifier) m_notifier->m_element = nullptr;
    }
    N &notifier() { return *m_notifier; }

protected:
    void build() override {
        if (!m_notifier) {
            m_notifier = static_cast<const FnDef<AsyncNotifierElement, Factory> &>(this->def()).fn();
            m_notifier->m_element = this;
        }
        m_notifier->m_ref.emplace(this->container(), this->weak_from_this(), this->generation());
        this->setValue(this->startValue());
        try {
            // The notifier is kept alive until its build task ends.
            this->drive(this->weak_from_this(), this->generation(), m_notifier, m_notifier->build());
        } catch (...) {
            this->setValue(AsyncValue<T>::error(std::current_exception()));
        }
    }

private:
    std::shared_ptr<N> m_notifier;
};

} // namespace detail

template <typename N>
class NotifierProvider {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using ElementType = detail::NotifierElement<N>;
    using Factory = typename ElementType::Factory;

    explicit NotifierProvider(ProviderOptions options = {})
        : NotifierProvider([]() { return std::make_shared<N>(); }, std::move(options)) {}
    explicit NotifierProvider(Factory factory, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, Factory>>(std::move(factory), std::move(options))) {}

    // The notifier gets the argument through its factory: family<QString>([](QString id) { return make_shared<N>(id); }).
    template <typename Arg, typename F>
    static Family<Arg, NotifierProvider> family(F make, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<std::shared_ptr<N>(Arg)>>(std::move(make));
        return Family<Arg, NotifierProvider>([shared, options](const Arg &arg) {
            return NotifierProvider([shared, arg]() { return (*shared)(arg); }, detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

template <typename N>
class AsyncNotifierProvider {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using ElementType = detail::AsyncNotifierElement<N>;
    using Factory = typename ElementType::Factory;

    explicit AsyncNotifierProvider(ProviderOptions options = {})
        : AsyncNotifierProvider([]() { return std::make_shared<N>(); }, std::move(options)) {}
    explicit AsyncNotifierProvider(Factory factory, ProviderOptions options = {})
        : m_def(std::make_shared<detail::FnDef<ElementType, Factory>>(std::move(factory), std::move(options))) {}

    template <typename Arg, typename F>
    static Family<Arg, AsyncNotifierProvider> family(F make, ProviderOptions options = {}) {
        auto shared = std::make_shared<std::function<std::shared_ptr<N>(Arg)>>(std::move(make));
        return Family<Arg, AsyncNotifierProvider>([shared, options](const Arg &arg) {
            return AsyncNotifierProvider([shared, arg]() { return (*shared)(arg); },
                                         detail::memberOptions(options, arg));
        });
    }

    const std::shared_ptr<const detail::ProviderBase> &base() const { return m_def; }

private:
    std::shared_ptr<const detail::ProviderBase> m_def;
};

} // namespace platform::state
