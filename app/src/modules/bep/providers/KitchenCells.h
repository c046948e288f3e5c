#pragma once
// The kitchen display's shared cells. Each follows the current store: a store switch rebuilds the feeds, so
// nothing of the previous store is shown, and the ready announcer keeps its announced tickets per store.
#include "modules/bep/rules/KitchenRules.h"

#include "core/models/VoidNoticeModel.h"
#include "core/providers/KitchenProviders.h"
#include "platform/state/State.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace app::bep {

// The store's active tickets with their lines: the one feed the tables page shares (core/providers).
using app::kitchenTicketsProvider;
// The store's void notices of the last 30 minutes, newest first.
extern const platform::state::StreamProvider<QList<VoidNoticeModel>> voidNoticesProvider;
// "all", "nong" or "nuoc"; kept for the run.
extern const platform::state::StateProvider<QString> stationFilterProvider;
// Today's figures, read again whenever the active list changes; the last figures stay while it reads.
extern const platform::state::StreamProvider<KitchenStats> kitchenStatsProvider;

// Every 3 s, done tickets first seen within 90 s of being done are announced once (their table label, or
// "Phiếu bếp"). The tables screen connects to `announced`.
class KitchenReadyAnnouncer : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<QList<TicketWithItems>()>;
    using StoreReader = std::function<std::optional<QString>()>;

    KitchenReadyAnnouncer(Reader tickets, StoreReader store, std::function<qint64()> nowMs = {},
                          int intervalMs = 3000);

    // One pass (the timer's work).
    void tick();

signals:
    void announced(const QString &text);

private:
    Reader m_tickets;
    StoreReader m_store;
    std::function<qint64()> m_now;
    QTimer m_timer;
    QHash<QString, QSet<QString>> m_announced; // per store
    std::optional<QList<TicketWithItems>> m_last;
    std::optional<QString> m_lastStore;
};

extern const platform::state::Provider<std::shared_ptr<KitchenReadyAnnouncer>> kitchenReadyStreamProvider;

} // namespace app::bep
