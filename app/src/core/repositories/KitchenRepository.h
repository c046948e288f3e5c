#pragma once
// The kitchen's data layer.
//
// watchActiveTickets: the store's active tickets with their lines, read at once, again on every realtime change
//   of `kitchen_tickets` or `kitchen_ticket_items` of the store (channel "kitchen_<store>") and every 10 s.
//   Listed: tickets sent within 12 hours, not cancelled ("huy") and not archived; a done ticket ("xong") leaves
//   when its table session is no longer open or 15 whole minutes after it was done. Order: waiting, in progress,
//   done, others; oldest first within each. A ticket shows only once lines of it were read; the item cache
//   keeps a ticket's last lines when a later read returns none. A failed read is reported on the stream (the
//   listener keeps its last list); a read that finishes after a later one was delivered is dropped.
// updateStatus / startTicket / doneTicket / reopenTicket / toggleItemDone: one back-end transaction each
//   (ticket, line flags and the table's session items together); archiveTicket stamps archived_at.
// watchVoidNotices: the store's void logs of the last 30 minutes, newest first, read at once, on every insert
//   of the store (channel "void_notices_<store>", filtered by store_id) and every 10 s.
//
// Each feed follows the store it is given; the cells rebuild it when the store changes.
#include "core/models/KitchenTicketModel.h"
#include "core/models/VoidNoticeModel.h"
#include "platform/async/Stream.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

// What the kitchen feeds use; tests give their own client, clock and interval.
struct KitchenFeedOptions {
    platform::backend::BackendClient *client = nullptr; // null: the shared client
    std::function<qint64()> nowMs;                      // null: the system clock (epoch ms)
    int pollIntervalMs = 10000;
};

class KitchenRepository {
public:
    static constexpr qint64 kWindowMs = 12LL * 3600 * 1000;
    static constexpr qint64 kDoneVisibleMinutes = 15;
    static constexpr qint64 kVoidWindowMs = 30LL * 60 * 1000;

    explicit KitchenRepository(KitchenFeedOptions options = {});

    // Of the current store; none: one empty list and the end.
    platform::Stream<QList<TicketWithItems>> watchActiveTickets() const;
    platform::Stream<QList<TicketWithItems>> watchActiveTickets(QString storeId) const;
    // One read of the active tickets (updates the item cache); fails when a read fails.
    QCoro::Task<QList<TicketWithItems>> _fetchActiveTickets(QString storeId) const;

    QCoro::Task<> updateStatus(QString ticketId, QString status) const;
    QCoro::Task<> startTicket(QString ticketId) const;
    QCoro::Task<> doneTicket(QString ticketId) const;
    QCoro::Task<> reopenTicket(QString ticketId) const;
    QCoro::Task<> archiveTicket(QString ticketId) const;
    QCoro::Task<> toggleItemDone(QString itemId, QString ticketId, bool done) const;
    // An item's kitchen note (none: cleared); its options in `modifiers_json` stay.
    QCoro::Task<> setKitchenNote(QString itemId, std::optional<QString> note) const;

    // Today's tickets of the current store (local midnight to midnight, every status): one list, then the end.
    platform::Stream<QList<KitchenTicketModel>> watchAllTodayTickets() const;

    // The last non-empty lines read, per ticket id.
    QHash<QString, QList<KitchenTicketItemModel>> itemCache() const;
    const KitchenFeedOptions &options() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

platform::Stream<QList<VoidNoticeModel>> watchVoidNotices(QString storeId, KitchenFeedOptions options = {});

} // namespace app
