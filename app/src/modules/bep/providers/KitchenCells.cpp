/*
 * Supplies the kitchen page with void notices, the chosen station and today's figures as reactive
 * providers. The stream builders take what they depend on through ref.watch, so a change there
 * runs the builder again and replaces its stream. The figures come from computeKitchenStats, fed
 * with the day's tickets and a clock that the repository's options may override.
 */
#include "modules/bep/providers/KitchenCells.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/KitchenRepository.h"

#include <QDateTime>

namespace app::bep {

using platform::StreamSink;
using platform::state::Ref;

namespace {

// Emits one value and closes, which gives a provider a finished result without a live feed.
template <typename T>
platform::Stream<T> single(T value) {
    return platform::Stream<T>([value](StreamSink<T> sink) {
        sink.add(value);
        sink.close();
    });
}

qint64 nowOf(const KitchenFeedOptions &o) {
    return o.nowMs ? o.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

const platform::state::StreamProvider<QList<VoidNoticeModel>> voidNoticesProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        const auto repo = ref.watch(kitchenRepositoryProvider);
        // Without a store the answer is an empty list at once, so the page gets data instead of
        // staying in its loading state.
        if (!store || store->isEmpty()) return single(QList<VoidNoticeModel>{});
        return watchVoidNotices(*store, repo->options());
    },
    {.name = "voidNoticesProvider"});

const platform::state::StateProvider<QString> stationFilterProvider([](Ref) { return Station::kAll; },
                                                                    {.name = "stationFilterProvider"});

const platform::state::StreamProvider<KitchenStats> kitchenStatsProvider(
    [](Ref ref) {
        // The value is ignored; watching it makes a change of the active tickets rebuild this
        // stream and read the day again.
        ref.watch(kitchenTicketsProvider);
        const auto repo = ref.watch(kitchenRepositoryProvider);
        const KitchenFeedOptions options = repo->options();
        auto today = std::make_shared<platform::Stream<QList<KitchenTicketModel>>>(repo->watchAllTodayTickets());
        return platform::Stream<KitchenStats>([today, options](StreamSink<KitchenStats> sink) {
            auto sub = std::make_shared<platform::Subscription>(today->listen(
                [sink, options](QList<KitchenTicketModel> tickets) {
                    // Midnight is worked out per emission, so a list that arrives after midnight
                    // is counted against the new day.
                    sink.add(computeKitchenStats(tickets, localMidnightMs(nowOf(options))));
                },
                [sink](std::exception_ptr e) { sink.addError(e); }, [sink] { sink.close(); }));
            sink.onCancel([sub] { sub->cancel(); });
        });
    },
    {.name = "kitchenStatsProvider", .keepPreviousWhileLoading = true});

} // namespace app::bep
