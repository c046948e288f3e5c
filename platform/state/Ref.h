#pragma once
// What a cell's build function gets: access to other cells, with dependency tracking.
//
//   inline const Provider<QString> storeIdProvider([](Ref ref) {
//       return ref.watch(sessionProvider).storeId;      // recomputed when the session changes
//   });
//   inline const StreamProvider<QList<Product>> allProductsProvider([](Ref ref) {
//       auto repo = ref.watch(productRepositoryProvider);
//       ref.watch(sessionProvider);
//       return repo->watchAll();                        // the old subscription is cancelled on rebuild
//   });
//
// A Ref belongs to one run of its cell; after the cell re-runs or is disposed, `mounted()` is false,
// `watch` no longer adds dependencies and `onDispose` runs its clean-up at once. Copy it freely
// (coroutines take it by value).
#include "platform/state/ProviderContainer.h"

namespace platform::state {

class Ref {
public:
    Ref(ProviderContainer &container, std::weak_ptr<detail::ElementBase> element, quint64 generation)
        : m_container(&container), m_element(std::move(element)), m_generation(generation) {}

    // Value of another cell; this cell re-runs when it changes.
    template <typename P>
    typename P::Value watch(const P &provider) const {
        auto &target = container().element(provider);
        if (auto self = current()) m_container->addDependency(*self, m_generation, target);
        return target.value();
    }
    // Value of another cell, without a dependency.
    template <typename P>
    typename P::Value read(const P &provider) const {
        return container().read(provider);
    }
    template <typename P>
    typename P::NotifierType &notifier(const P &provider) const {
        return container().notifier(provider);
    }
    // A listener that ends when this run of the cell ends.
    template <typename P, typename F>
    void listen(const P &provider, F fn, bool fireImmediately = false) const {
        auto sub = std::make_shared<platform::Subscription>(container().listen(provider, std::move(fn), fireImmediately));
        onDispose([sub]() { sub->cancel(); });
    }
    template <typename P>
    void invalidate(const P &provider) const {
        container().invalidate(provider);
    }
    void invalidateSelf() const;
    // A cell kept while loading (keepPreviousWhileLoading) starts this run without the earlier value, for a
    // run about another subject (another store).
    void dropPreviousValue() const;
    // Runs before the cell re-runs and when it is disposed.
    void onDispose(std::function<void()> fn) const;
    // This run of the cell is still the current one.
    bool mounted() const { return current() != nullptr; }
    // Throws std::logic_error once the container is gone.
    ProviderContainer &container() const;

private:
    detail::ElementBase *current() const;

    QPointer<ProviderContainer> m_container;
    std::weak_ptr<detail::ElementBase> m_element;
    quint64 m_generation;
};

} // namespace platform::state
