#include "modules/bep/providers/KitchenCells.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/KitchenRepository.h"

#include <QDateTime>

namespace app::bep {

using platform::StreamSink;
using platform::state::Ref;

namespace {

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

bool sameTickets(const QList<TicketWithItems> &a, const QList<TicketWithItems> &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const KitchenTicketModel &x = a[i].ticket, &y = b[i].ticket;
        if (x.id != y.id || x.status != y.status || x.doneAt != y.doneAt || x.tableLabel != y.tableLabel)
            return false;
    }
    return true;
}

} // namespace

const platform::state::StreamProvider<QList<VoidNoticeModel>> voidNoticesProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        const auto repo = ref.watch(kitchenRepositoryProvider);
        if (!store || store->isEmpty()) return single(QList<VoidNoticeModel>{});
        return watchVoidNotices(*store, repo->options());
    },
    {.name = "voidNoticesProvider"});

const platform::state::StateProvider<QString> stationFilterProvider([](Ref) { return Station::kAll; },
                                                                    {.name = "stationFilterProvider"});

const platform::state::StreamProvider<KitchenStats> kitchenStatsProvider(
    [](Ref ref) {
        ref.watch(kitchenTicketsProvider);
        const auto repo = ref.watch(kitchenRepositoryProvider);
        const KitchenFeedOptions options = repo->options();
        auto today = std::make_shared<platform::Stream<QList<KitchenTicketModel>>>(repo->watchAllTodayTickets());
        return platform::Stream<KitchenStats>([today, options](StreamSink<KitchenStats> sink) {
            auto sub = std::make_shared<platform::Subscription>(today->listen(
                [sink, options](QList<KitchenTicketModel> tickets) {
                    sink.add(computeKitchenStats(tickets, localMidnightMs(nowOf(options))));
                },
                [sink](std::exception_ptr e) { sink.addError(e); }, [sink] { sink.close(); }));
            sink.onCancel([sub] { sub->cancel(); });
        });
    },
    {.name = "kitchenStatsProvider", .keepPreviousWhileLoading = true});

KitchenReadyAnnouncer::KitchenReadyAnnouncer(Reader tickets, StoreReader store, std::function<qint64()> nowMs,
                                             int intervalMs)
    : m_tickets(std::move(tickets)), m_store(std::move(store)), m_now(std::move(nowMs)) {
    if (!m_now) m_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &KitchenReadyAnnouncer::tick);
    if (intervalMs > 0) m_timer.start();
}

void KitchenReadyAnnouncer::tick() {
    const std::optional<QString> store = m_store();
    const QList<TicketWithItems> tickets = m_tickets();
    if (m_last && store == m_lastStore && sameTickets(*m_last, tickets)) return;
    m_last = tickets;
    m_lastStore = store;
    if (!store) return;
    const QStringList texts = announceReady(tickets, m_now(), m_announced[*store]);
    for (const QString &text : texts) emit announced(text);
}

const platform::state::Provider<std::shared_ptr<KitchenReadyAnnouncer>> kitchenReadyStreamProvider(
    [](Ref ref) {
        auto tickets = [ref] {
            const auto value = ref.read(kitchenTicketsProvider);
            const QList<TicketWithItems> *list = value.valueOrNull();
            return list ? *list : QList<TicketWithItems>{};
        };
        auto store = [ref] { return ref.read(currentStoreIdProvider); };
        const KitchenFeedOptions options = ref.read(kitchenRepositoryProvider)->options();
        return std::make_shared<KitchenReadyAnnouncer>(tickets, store, options.nowMs);
    },
    {.name = "kitchenReadyStreamProvider"});

} // namespace app::bep
