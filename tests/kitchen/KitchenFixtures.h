/*
 * Builds kitchen items and tickets from a few arguments, with defaults for the rest, so that a
 * test spells out only the values it checks; ticket() links the items it is given to its own id.
 */
#pragma once
// Small ticket builders shared by the kitchen tests.
#include "core/models/KitchenTicketModel.h"

namespace kitchentest {

inline constexpr qint64 kMinute = 60000;
inline const QString cho = app::KitchenStatus::kWaiting, lam = app::KitchenStatus::kCooking,
                     xong = app::KitchenStatus::kDone;

inline app::KitchenTicketItemModel item(QString id, QString name, std::optional<QString> station = {},
                                        bool done = false) {
    app::KitchenTicketItemModel i;
    i.id = std::move(id);
    i.productName = std::move(name);
    i.stationCode = std::move(station);
    i.done = done;
    return i;
}

inline app::TicketWithItems ticket(QString id, QString status, qint64 sentAt,
                                   QList<app::KitchenTicketItemModel> items = {},
                                   std::optional<QString> label = QStringLiteral("Bàn 1")) {
    app::TicketWithItems t;
    t.ticket.id = std::move(id);
    t.ticket.storeId = QStringLiteral("s1");
    t.ticket.status = std::move(status);
    // sentAt is in milliseconds, the unit of kMinute.
    t.ticket.sentAt = sentAt;
    t.ticket.tableLabel = std::move(label);
    // Reads t.ticket.id because the id parameter has already been moved from.
    for (auto &i : items) i.ticketId = t.ticket.id;
    t.items = std::move(items);
    // A ticket asked for without items gets one open line, so "t2" holds "t2-1".
    if (t.items.isEmpty()) t.items << item(t.ticket.id + QStringLiteral("-1"), QStringLiteral("Phở bò"));
    return t;
}

} // namespace kitchentest
