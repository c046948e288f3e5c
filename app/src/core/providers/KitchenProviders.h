#pragma once
// The kitchen's shared cells that the tables page and the kitchen page both use.
//
// kitchenTicketsProvider: the current store's active tickets with their lines (KitchenRepository's live feed),
//   loading until its first list; a failed read keeps the last list. Kept for the run; a store switch starts it
//   again for the new store.
// kitchenReadyStreamProvider: one notice per ticket the kitchen has just finished. Every 3 s it looks at the
//   tickets' latest list (none yet: an empty one); a "xong" ticket seen for the first time is remembered, and
//   announced when its done time is less than 90 s ago (a future done time counts as recent), with its table
//   label, or "Phiếu bếp" without one. Each ticket at most once per store and run.
#include "core/models/KitchenTicketModel.h"
#include "platform/state/State.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace app {

extern const platform::state::StreamProvider<QList<TicketWithItems>> kitchenTicketsProvider;

// One announcement: the label, and its place in the run (two notices for one label are two values).
struct KitchenReadyNotice {
    QString label;
    quint64 sequence = 0;
    bool operator==(const KitchenReadyNotice &) const = default;
};

extern const platform::state::StreamProvider<KitchenReadyNotice> kitchenReadyStreamProvider;

// The scan of the ready announcer, by itself.
class KitchenReadyScanner {
public:
    static constexpr qint64 kRecentMs = 90 * 1000;
    static inline const QString kNoLabel = QStringLiteral("Phiếu bếp");

    // The labels to announce from `tickets` at `nowMs`, in list order.
    QStringList scan(const QList<TicketWithItems> &tickets, qint64 nowMs);

private:
    QSet<QString> m_seen;
};

// The announcer's period and clock (tests shorten and move them).
struct KitchenReadyOptions {
    int scanMs = 3000;
    std::function<qint64()> nowMs; // null: the system clock
    static KitchenReadyOptions &defaults();
};

} // namespace app
