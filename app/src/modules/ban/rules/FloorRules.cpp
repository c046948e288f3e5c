/*
 * Computes what the table floor shows from lists handed in by the caller, keeping no state of its
 * own. Sessions are looked up by table id, and a table counts as occupied when it has an entry
 * there. The grid is built by picking the zone, filtering the tables, then choosing a flat or
 * grouped view. The side panel counts separately, over tables of listed zones only. The time
 * helpers share one rule, whole minutes cut toward zero, so the refresh delay must change along
 * with the minute count.
 */
#include "modules/ban/rules/FloorRules.h"

#include <QSet>
#include <QStringList>
#include <cmath>

namespace app::ban {

int floorColumns(const QString &cardSize, bool phone) {
    if (cardSize == TableCardSize::kLarge) return phone ? 2 : 3;
    if (cardSize == TableCardSize::kSmall) return phone ? 4 : 5;
    // The medium size and any unknown text end here.
    return phone ? 3 : 4;
}

double floorAspectRatio(const QString &cardSize, bool phone) {
    if (cardSize == TableCardSize::kLarge) return phone ? 1.0 : 1.45;
    if (cardSize == TableCardSize::kSmall) return phone ? 0.9 : 1.15;
    return phone ? 0.96 : 1.3;
}

BanZoneModel neutralZone() {
    BanZoneModel zone;
    zone.name = QStringLiteral("Khác");
    zone.colorValue = kDefaultZoneColor;
    return zone;
}

// Gives a zone to draw with even when the table's own is not listed, so a result here does not
// mean that isFloorTable is true.
BanZoneModel zoneForTable(const BanTableModel &table, const QList<BanZoneModel> &zones) {
    for (const BanZoneModel &z : zones)
        if (z.id == table.zoneId) return z;
    return zones.isEmpty() ? neutralZone() : zones.first();
}

bool isFloorTable(const BanTableModel &table, const QList<BanZoneModel> &zones) {
    for (const BanZoneModel &z : zones)
        if (z.id == table.zoneId) return true;
    return false;
}

QList<BanTableModel> floorTables(const QList<BanTableModel> &tables, const QList<BanZoneModel> &zones) {
    QList<BanTableModel> out;
    for (const BanTableModel &t : tables)
        if (isFloorTable(t, zones)) out << t;
    return out;
}

std::optional<BanZoneModel> chosenZone(const QList<BanZoneModel> &zones, int selectedZoneIndex) {
    // Index 0 is the "Tất cả" tab, so zones start at 1 and the list position is one less.
    if (selectedZoneIndex < 1 || selectedZoneIndex > zones.size()) return std::nullopt;
    return zones[selectedZoneIndex - 1];
}

FloorView buildFloorView(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                         const QList<BanZoneModel> &zones, int selectedZoneIndex, const QString &filter) {
    FloorView view;
    // Returns with the default NoTables kind and before a preset zone is set.
    if (tables.isEmpty()) return view;
    const std::optional<BanZoneModel> zone = chosenZone(zones, selectedZoneIndex);
    if (zone) view.presetZoneId = zone->id;

    QList<BanTableModel> remaining;
    for (const BanTableModel &t : tables) {
        // Without a chosen zone every table passes, including those of unlisted zones.
        if (zone && t.zoneId != zone->id) continue;
        const bool occupied = sessions.contains(t.id);
        if (filter == TableFilter::kOccupied && !occupied) continue;
        if (filter == TableFilter::kEmpty && occupied) continue;
        remaining << t;
    }
    if (remaining.isEmpty()) {
        view.kind = FloorView::Kind::Nothing;
        return view;
    }
    // Tests the index, not the zone: an index past the end has no zone, yet still gives one flat
    // grid of the remaining tables.
    if (selectedZoneIndex != 0) {
        view.kind = FloorView::Kind::Flat;
        view.tables = remaining;
        return view;
    }
    view.kind = FloorView::Kind::Grouped;
    // Groups follow the order of the zones, and a table whose zone is not listed joins none.
    for (const BanZoneModel &z : zones) {
        FloorGroup group{z, {}, 0};
        for (const BanTableModel &t : remaining) {
            if (t.zoneId != z.id) continue;
            group.tables << t;
            // Counted after the filter, so with "occupied" the figure equals the group's size and
            // with "empty" it is 0.
            if (sessions.contains(t.id)) ++group.occupied;
        }
        if (!group.tables.isEmpty()) view.groups << group;
    }
    return view;
}

QString groupCountText(const FloorGroup &group) {
    return QString::number(group.tables.size()) + QStringLiteral(" bàn  •  ") + QString::number(group.occupied) +
           QStringLiteral(" có khách");
}

SessionFigures sessionFigures(const QList<BanSessionItemModel> &items) {
    SessionFigures f;
    double quantities = 0;
    QStringList staff;
    for (const BanSessionItemModel &item : items) {
        if (item.isCancelled()) continue;
        f.amount += item.unitPrice * item.quantity;
        quantities += item.quantity;
        const QString by = item.addedBy.value_or(QString());
        if (!by.isEmpty() && !staff.contains(by)) staff << by;
    }
    // Cut only after adding: 0.5 + 0.5 + 1.5 = 2.5 gives 2, while cutting each first would give 1.
    f.dishes = int(std::trunc(quantities));
    f.staff = staff.join(QStringLiteral(", "));
    return f;
}

PanelFigures panelFigures(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                          const QList<BanZoneModel> &zones) {
    PanelFigures f;
    const QList<BanTableModel> shown = floorTables(tables, zones);
    f.total = int(shown.size());
    for (const BanTableModel &t : shown) {
        const auto found = sessions.constFind(t.id);
        if (found == sessions.cend()) continue;
        f.servingTables << t;
        f.guests += found->guestCount;
    }
    f.serving = int(f.servingTables.size());
    // Derived from the other two, so free and serving always add up to the total.
    f.free = f.total - f.serving;
    return f;
}

QString floorSignature(const QList<BanTableModel> &tables, const OpenSessions &sessions,
                       const QList<BanZoneModel> &zones) {
    QStringList parts;
    for (const BanTableModel &t : tables) {
        // A table field that the floor starts to draw must be added here, or a change to it would
        // not alter the text.
        parts << t.id << t.zoneId << t.name << QString::number(t.capacity);
        if (const auto found = sessions.constFind(t.id); found != sessions.cend())
            parts << found->id << QString::number(found->guestCount) << QString::number(found->openedAt);
        // Closes each table's part, because the session fields before it are present only for
        // occupied tables.
        parts << QStringLiteral("|");
    }
    for (const BanZoneModel &z : zones)
        parts << z.id << z.name << QString::number(z.colorValue) << QString::number(z.iconCode);
    return parts.join(QLatin1Char('\x1f'));
}

qint64 elapsedMinutes(qint64 openedAtMs, qint64 nowMs) { return (nowMs - openedAtMs) / 60000; }

qint64 msUntilElapsedChanges(qint64 openedAtMs, qint64 nowMs) {
    const qint64 since = nowMs - openedAtMs;
    // 90000 ms is minute 1 with 30000 ms into it, so the next change is 30000 ms away. Exactly on
    // a minute it waits the full 60000.
    if (since >= 0) return 60000 - since % 60000;
    // Ahead of the clock the minutes go toward zero, and 0 lasts from -59999 to 59999 ms.
    if (since > -60000) return 60000 - since;
    // At -90000 ms the value is -1, and it turns 0 only at -59999, which is 30001 ms away; hence
    // the extra 1.
    return -since % 60000 + 1;
}

QString elapsedText(qint64 minutes, bool padMinutes) {
    // Negative minutes also take this branch and keep their sign, as in "-2p".
    if (minutes < 60) return QString::number(minutes) + QLatin1Char('p');
    const qint64 rest = minutes % 60;
    return QString::number(minutes / 60) + QLatin1Char('h') +
           (padMinutes ? QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')) : QString::number(rest)) +
           QLatin1Char('p');
}

// Exactly 180 does not warn; 181 does.
bool elapsedWarns(qint64 minutes) { return minutes > 180; }

} // namespace app::ban
