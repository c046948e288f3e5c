/*
 * Decides what the kitchen board shows, as plain functions over ticket lists that get the time and
 * the remembered ids from their caller. For display the steps run in order: the optimistic overlay
 * changes statuses and item flags, filterByStation keeps a station's items, and groupTickets sorts
 * the result by effectiveStatus. New-ticket and overdue checks work on a list and update the id
 * set passed in, so the caller must keep that set between calls. The remaining functions compute
 * today's figures and the texts of a line.
 */
#include "modules/bep/rules/KitchenRules.h"

#include "core/utils/NameText.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace app::bep {

namespace {

bool isOpen(const QString &status) { return status == KitchenStatus::kWaiting || status == KitchenStatus::kCooking; }

// A JSON list's elements as chip texts; none when the text is no list.
std::optional<QStringList> chipsOfList(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    // Text that does not open with "[" is not parsed, so an ordinary note costs nothing and a bare
    // number or quoted word is not taken for JSON.
    if (!trimmed.startsWith(QLatin1Char('['))) return std::nullopt;
    const Json list = Json::parse(trimmed.toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    // Strings lose their JSON quotes; other values are serialized, so a numeric qty of 2 becomes
    // "2".
    auto textOf = [](const Json &v) {
        if (v.is_string()) return QString::fromStdString(v.get<std::string>());
        return QString::fromStdString(v.dump());
    };
    QStringList chips;
    for (const Json &e : list) {
        if (e.is_object()) {
            const bool topping = e.contains("type") && e["type"] == "topping";
            const QString name = e.contains("name") ? textOf(e["name"]) : textOf(e);
            // With name "Trân châu" and qty 2 a topping becomes "Trân châu x2"; other objects show
            // their name alone.
            chips << (topping ? name + QStringLiteral(" x") + (e.contains("qty") ? textOf(e["qty"]) : QString())
                              : name);
        } else {
            chips << textOf(e);
        }
    }
    return chips;
}

} // namespace

const QStringList &drinkWords() {
    static const QStringList words{
        QStringLiteral("cà phê"), QStringLiteral("cafe"),     QStringLiteral("trà"),     QStringLiteral("nước"),
        QStringLiteral("sữa"),    QStringLiteral("sinh tố"),  QStringLiteral("bia"),     QStringLiteral("rượu"),
        QStringLiteral("juice"),  QStringLiteral("smoothie"), QStringLiteral("matcha"),  QStringLiteral("soda"),
        QStringLiteral("kem"),    QStringLiteral("yogurt"),   QStringLiteral("cốt dừa"), QStringLiteral("nước ép"),
        QStringLiteral("chanh"),  QStringLiteral("càm"),      QStringLiteral("cam"),     QStringLiteral("cocktail"),
        QStringLiteral("mojito"), QStringLiteral("latte")};
    return words;
}

QString classifyStation(const KitchenTicketItemModel &item) {
    // A recognised station code wins over the name, so a dish coded "nong" stays at the hot
    // station even if its name contains a drink word.
    if (item.stationCode == Station::kDrinks) return Station::kDrinks;
    if (item.stationCode == Station::kHot) return Station::kHot;
    const QString name = nameKey(item.productName).toLower(); // a name typed with combining marks finds its words
    // The words are matched as substrings, and a name without a match goes to the hot station, so
    // no item is left without a station.
    for (const QString &word : drinkWords())
        if (name.contains(word)) return Station::kDrinks;
    return Station::kHot;
}

QList<TicketWithItems> filterByStation(const QList<TicketWithItems> &tickets, const QString &station) {
    if (station == Station::kAll) return tickets;
    QList<TicketWithItems> out;
    for (const TicketWithItems &t : tickets) {
        // A fresh copy gets the ticket's header and an empty item list; the caller's list stays
        // untouched.
        TicketWithItems shown{t.ticket, {}};
        for (const KitchenTicketItemModel &item : t.items)
            if (classifyStation(item) == station) shown.items << item;
        if (!shown.items.isEmpty()) out << shown;
    }
    return out;
}

bool OptimisticStates::isEmpty() const {
    return started.isEmpty() && done.isEmpty() && reopened.isEmpty() && doneItems.isEmpty() && undoneItems.isEmpty();
}

QList<TicketWithItems> OptimisticStates::overlay(const QList<TicketWithItems> &tickets) const {
    // Works on a copy, so the live list keeps the state the store reported and prune can compare
    // against it.
    QList<TicketWithItems> out = tickets;
    for (TicketWithItems &t : out) {
        // Done is tested first, so a ticket that was started and then finished before the list
        // caught up shows as done.
        if (done.contains(t.ticket.id))
            t.ticket.status = KitchenStatus::kDone;
        else if (reopened.contains(t.ticket.id) || started.contains(t.ticket.id))
            t.ticket.status = KitchenStatus::kCooking;
        for (KitchenTicketItemModel &item : t.items) {
            if (doneItems.contains(item.id))
                item.done = true;
            else if (undoneItems.contains(item.id))
                item.done = false;
        }
    }
    return out;
}

// An entry goes once the list shows the state it stands for: done tickets clear "done", cooking
// ones clear "started" and "reopened". Entries of tickets missing from the list are kept; the
// screen's timed undo removes those.
bool OptimisticStates::prune(const QList<TicketWithItems> &tickets) {
    bool removed = false;
    for (const TicketWithItems &t : tickets) {
        // The compound assignment evaluates its right side each time, so an earlier removal does
        // not stop the later ones.
        if (t.ticket.status == KitchenStatus::kDone) removed |= done.remove(t.ticket.id);
        if (t.ticket.status == KitchenStatus::kCooking) {
            removed |= started.remove(t.ticket.id);
            removed |= reopened.remove(t.ticket.id);
        }
        for (const KitchenTicketItemModel &item : t.items)
            removed |= item.done ? doneItems.remove(item.id) : undoneItems.remove(item.id);
    }
    return removed;
}

// In a station view the ticket's own status is not enough, since one station may be finished while
// the other still cooks. With two drinks done and a hot dish open, the drinks view gives done and
// the hot view gives cooking or waiting.
QString effectiveStatus(const TicketWithItems &shown, const QString &station) {
    if (station == Station::kAll) return shown.ticket.status;
    // An empty item list would count as done; filterByStation drops such tickets before they get
    // here.
    const bool allDone =
        std::all_of(shown.items.begin(), shown.items.end(), [](const KitchenTicketItemModel &i) { return i.done; });
    if (allDone) return KitchenStatus::kDone;
    // A station with open items shows a ticket as cooking even when the ticket itself is already
    // marked done.
    return shown.ticket.status == KitchenStatus::kWaiting ? KitchenStatus::kWaiting : KitchenStatus::kCooking;
}

// Order within a group follows the input. A status outside the three, such as cancelled, lands in
// no group and is not shown.
BoardGroups groupTickets(const QList<TicketWithItems> &shown, const QString &station) {
    BoardGroups groups;
    for (const TicketWithItems &t : shown) {
        const QString status = effectiveStatus(t, station);
        if (status == KitchenStatus::kWaiting)
            groups.waiting << t;
        else if (status == KitchenStatus::kCooking)
            groups.cooking << t;
        else if (status == KitchenStatus::kDone)
            groups.done << t;
    }
    return groups;
}

int waitingTodayCount(const QList<TicketWithItems> &tickets, qint64 midnightMs) {
    return int(std::count_if(tickets.begin(), tickets.end(), [&](const TicketWithItems &t) {
        return t.ticket.status == KitchenStatus::kWaiting && t.ticket.sentAt >= midnightMs;
    }));
}

// With an empty known set the first list counts as new if it holds a waiting ticket. A known
// ticket may change status without being reported again while it stays in the list.
bool detectNewTickets(const QList<TicketWithItems> &tickets, QSet<QString> &known) {
    bool fresh = false;
    QSet<QString> present;
    for (const TicketWithItems &t : tickets) {
        present.insert(t.ticket.id);
        if (t.ticket.status == KitchenStatus::kWaiting && !known.contains(t.ticket.id)) {
            known.insert(t.ticket.id);
            fresh = true;
        }
    }
    // Ids that left the list are forgotten, which keeps the set from growing; a waiting ticket
    // that comes back counts as new.
    known.intersect(present);
    return fresh;
}

OverdueResult checkOverdue(const QList<TicketWithItems> &tickets, qint64 nowMs, QSet<QString> &alarmed) {
    OverdueResult result;
    for (const TicketWithItems &t : tickets) {
        if (!isOpen(t.ticket.status)) continue;
        const double minutes = double(nowMs - t.ticket.sentAt) / 60000.0;
        // The limit is inclusive: 1,800,000 ms give 30.0 minutes and count, 1,799,000 ms give
        // 29.98 and do not.
        if (minutes < 30) continue;
        result.overdue.insert(t.ticket.id);
        // The overdue set is rebuilt on each call, while the alarmed set remembers across calls,
        // so a ticket sets off the alarm once.
        if (!alarmed.contains(t.ticket.id)) {
            alarmed.insert(t.ticket.id);
            result.alarm = true;
        }
    }
    return result;
}

KitchenStats computeKitchenStats(const QList<KitchenTicketModel> &today, qint64 midnightMs) {
    KitchenStats s;
    QList<double> durations;
    for (const KitchenTicketModel &t : today) {
        if (t.sentAt < midnightMs) continue;
        // The total takes in tickets of any status sent since midnight, so cancelled ones are part
        // of it.
        ++s.total;
        if (t.status == KitchenStatus::kDone) {
            ++s.done;
            // The duration runs from sending to done: sent at 10:00 and done at 10:12 gives 12
            // minutes. A ticket lacking a start or done time counts as done but stays out of the
            // average.
            if (t.startedAt && t.doneAt) durations << double(*t.doneAt - t.sentAt) / 60000.0;
        } else if (t.status == KitchenStatus::kCancelled) {
            ++s.cancelled;
        } else if (isOpen(t.status)) {
            ++s.active;
        }
    }
    // Without a duration the three times stay 0; the check also prevents a division by zero and
    // reading the minimum of an empty list.
    if (!durations.isEmpty()) {
        double sum = 0;
        for (double d : durations) sum += d;
        s.avgMinutes = sum / durations.size();
        s.fastestMinutes = *std::min_element(durations.begin(), durations.end());
        s.slowestMinutes = *std::max_element(durations.begin(), durations.end());
    }
    return s;
}

LineChips lineChips(const KitchenTicketItemModel &item) {
    LineChips chips;
    // A kitchen note that is a list replaces the stored modifiers altogether, even when the list
    // is empty, and gives no note chip.
    if (const auto fromNote = chipsOfList(item.kitchenNote)) {
        chips.modifiers = *fromNote;
        return chips;
    }
    if (const auto fromOptions = chipsOfList(item.modifiersJson)) chips.modifiers = *fromOptions;
    if (item.kitchenNote && !item.kitchenNote->trimmed().isEmpty()) chips.kitchenNote = item.kitchenNote->trimmed();
    return chips;
}

QString waitText(qint64 elapsedMs) {
    const qint64 m = elapsedMs / 60000; // truncated: a clock ahead gives negative minutes
    if (m == 0) return QStringLiteral("< 1 phút");
    // 125 minutes give 125 / 60 = 2 and 125 % 60 = 5, so "2g 5p"; 59 minutes still read "59 phút".
    if (m > 59) return QStringLiteral("%1g %2p").arg(m / 60).arg(m % 60);
    return QStringLiteral("%1 phút").arg(m);
}

qint64 localMidnightMs(qint64 nowMs) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    // startOfDay gives the first valid moment of the date, which also covers days where a clock
    // change skips midnight.
    return now.date().startOfDay().toMSecsSinceEpoch();
}

} // namespace app::bep
