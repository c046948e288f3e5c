#pragma once
// The kitchen board's rules, free of widgets and clocks: stations, the optimistic overlay, effective status,
// grouping, overdue checks, today's figures and the ready announcer's pass.
#include "core/models/KitchenTicketModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::bep {

namespace Station {
inline const QString kAll = QStringLiteral("all");
inline const QString kHot = QStringLiteral("nong");
inline const QString kDrinks = QStringLiteral("nuoc");
} // namespace Station

// The 22 drink words, in order.
const QStringList &drinkWords();
// "nuoc" or "nong": the item's own code when it is one of them, else by the drink words in its name.
QString classifyStation(const KitchenTicketItemModel &item);

// Only the items of the station ("all": the list as it is); tickets left without items are dropped.
QList<TicketWithItems> filterByStation(const QList<TicketWithItems> &tickets, const QString &station);

// Display states that bridge an action until the live list shows it.
struct OptimisticStates {
    QSet<QString> started, done, reopened; // ticket ids
    QSet<QString> doneItems, undoneItems;  // item ids

    bool isEmpty() const;
    // The tickets as shown: overlaid statuses and item flags.
    QList<TicketWithItems> overlay(const QList<TicketWithItems> &tickets) const;
    // Drops what the list confirms; true when anything was dropped.
    bool prune(const QList<TicketWithItems> &tickets);
};

// "all": the ticket's status; a station: "xong" when no shown item is undone, else "cho" or "dang_lam".
QString effectiveStatus(const TicketWithItems &shown, const QString &station);

struct BoardGroups {
    QList<TicketWithItems> waiting, cooking, done;
};
BoardGroups groupTickets(const QList<TicketWithItems> &shown, const QString &station);

// Waiting tickets sent at or after local midnight (the app bar's badge).
int waitingTodayCount(const QList<TicketWithItems> &tickets, qint64 midnightMs);

// New-ticket detection: true when a waiting ticket is not yet known; the known set then follows the list.
bool detectNewTickets(const QList<TicketWithItems> &tickets, QSet<QString> &known);

struct OverdueResult {
    QSet<QString> overdue;
    bool alarm = false;
};
// Waiting or cooking tickets that waited 30 minutes or more; the alarm is due when one of them was not alarmed.
OverdueResult checkOverdue(const QList<TicketWithItems> &tickets, qint64 nowMs, QSet<QString> &alarmed);

struct KitchenStats {
    int done = 0;
    int total = 0;
    int cancelled = 0;
    int active = 0;
    double avgMinutes = 0;
    double fastestMinutes = 0;
    double slowestMinutes = 0;
};
KitchenStats computeKitchenStats(const QList<KitchenTicketModel> &today, qint64 midnightMs);

// The chips of a line: modifier chips from the kitchen note when it is a JSON list, else from `modifiers_json`;
// the kitchen note as a 👨🍳 chip when it is not a list (also a "[" text that is no list).
struct LineChips {
    QStringList modifiers;
    std::optional<QString> kitchenNote;
};
LineChips lineChips(const KitchenTicketItemModel &item);

// "< 1 phút", "12 phút", "2g 5p".
QString waitText(qint64 elapsedMs);

// Local midnight of the day of `nowMs`, epoch ms.
qint64 localMidnightMs(qint64 nowMs);

} // namespace app::bep
