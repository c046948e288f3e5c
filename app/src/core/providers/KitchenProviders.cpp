/*
 * Feeds the current store's tickets into one cell and derives finished-ticket notices from them in
 * another. The second polls the first on a timer and passes the list to a KitchenReadyScanner,
 * which remembers the ids it has handled.
 */
#include "core/providers/KitchenProviders.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

#include <QDateTime>
#include <QTimer>

namespace app {

using platform::Stream;
using platform::StreamSink;
using platform::state::Ref;
using platform::state::StreamProvider;

namespace {

using Tickets = QList<TicketWithItems>;

qint64 nowMs() {
    const KitchenReadyOptions &o = KitchenReadyOptions::defaults();
    return o.nowMs ? o.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

KitchenReadyOptions &KitchenReadyOptions::defaults() {
    static KitchenReadyOptions options;
    return options;
}

QStringList KitchenReadyScanner::scan(const QList<TicketWithItems> &tickets, qint64 now) {
    QStringList labels;
    for (const TicketWithItems &t : tickets) {
        const KitchenTicketModel &ticket = t.ticket;
        // The id is remembered before the time checks, so a ticket first seen too old, or without
        // a done time, is not looked at again.
        if (ticket.status != KitchenStatus::kDone || m_seen.contains(ticket.id)) continue;
        m_seen.insert(ticket.id);
        if (!ticket.doneAt) continue;
        // Done 89,999 ms ago is announced, 90,000 ms ago is not.
        if (now - *ticket.doneAt >= kRecentMs) continue;
        const QString label = ticket.tableLabel.value_or(QString());
        labels << (label.isEmpty() ? kNoLabel : label);
    }
    return labels;
}

const StreamProvider<Tickets> kitchenTicketsProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return ref.watch(kitchenRepositoryProvider)->watchActiveTickets(store.value_or(QString()));
    },
    {.name = "kitchenTicketsProvider"});

const StreamProvider<KitchenReadyNotice> kitchenReadyStreamProvider(
    [](Ref ref) {
        ref.watch(currentStoreIdProvider); // a new store: a new announced set
        // The tickets feed runs from now on (it is kept for the run).
        ref.read(kitchenTicketsProvider);
        return Stream<KitchenReadyNotice>([ref](StreamSink<KitchenReadyNotice> sink) {
            // Created per stream, so a new store starts with an empty seen set and its first
            // notice has sequence 1.
            auto scanner = std::make_shared<KitchenReadyScanner>();
            auto sequence = std::make_shared<quint64>(0);
            auto *timer = new QTimer;
            // The period is fixed when the stream starts, while the clock option is looked up
            // again for every scan.
            timer->setInterval(KitchenReadyOptions::defaults().scanMs);
            QObject::connect(timer, &QTimer::timeout, [ref, sink, scanner, sequence] {
                if (!ref.mounted()) return;
                // Read, not watched: a watch would tie this stream to every ticket update and
                // could restart it with its seen set lost.
                const Tickets tickets = ref.read(kitchenTicketsProvider).valueOr({});
                for (const QString &label : scanner->scan(tickets, nowMs())) {
                    // Checked before each notice, since the stream may be cancelled partway
                    // through the list.
                    if (sink.isCancelled()) return;
                    sink.add(KitchenReadyNotice{label, ++*sequence});
                }
            });
            // The timer has no parent, so cancelling the stream is what frees it.
            sink.onCancel([timer] { timer->deleteLater(); });
            timer->start();
        });
    },
    {.name = "kitchenReadyStreamProvider"});

} // namespace app
