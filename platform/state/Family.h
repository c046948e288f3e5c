#pragma once
// A provider per argument: `family(arg)` gives the same provider (and so the same cell) for equal arguments.
//
//   inline const auto productByIdProvider = FutureProvider<Product>::family<QString>(
//       [](Ref ref, QString id) -> QCoro::Task<Product> { co_return co_await fetchProduct(id); },
//       {.name = "productByIdProvider"});
//   auto cell = container.read(productByIdProvider("p-1"));
//
// Arguments are compared with operator< (QString, numbers, pairs, Json …). Providers made for an argument are
// kept by the family; mark the family auto-dispose when arguments are many and short-lived.
#include "platform/state/Element.h"

#include <map>
#include <memory>

namespace platform::state {

template <typename Arg, typename P>
class Family {
public:
    using Maker = std::function<P(const Arg &)>;
    explicit Family(Maker make) : m_state(std::make_shared<State>()) { m_state->make = std::move(make); }

    P operator()(const Arg &arg) const {
        auto it = m_state->cache.find(arg);
        if (it != m_state->cache.end()) return it->second;
        P provider = m_state->make(arg);
        m_state->cache.emplace(arg, provider);
        return provider;
    }

private:
    struct State {
        Maker make;
        std::map<Arg, P> cache;
    };
    std::shared_ptr<State> m_state;
};

namespace detail {
template <typename A>
QString argumentText(const A &arg) {
    if constexpr (std::is_convertible_v<const A &, QString>)
        return QString(arg);
    else if constexpr (std::is_arithmetic_v<A>)
        return QString::number(arg);
    else
        return QStringLiteral("…");
}

template <typename A>
ProviderOptions memberOptions(ProviderOptions options, const A &arg) {
    options.name = (options.name.isEmpty() ? QStringLiteral("family") : options.name) + QLatin1Char('(') +
                   argumentText(arg) + QLatin1Char(')');
    return options;
}
} // namespace detail

} // namespace platform::state
