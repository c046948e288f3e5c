/*
 * Turns a day's task logs into the figures and groups of the manager's dashboard. derive() first
 * counts the logs, then walks them again, joins each with its template and role, and files it
 * under one role group and one time slot while it collects the names of staff with overdue work.
 * Both lists are sorted only after that walk, because the index maps hold positions in them. The
 * groups work out their completed counts and shares from their own entries at each call, so
 * nothing has to be kept in step when entries change.
 */
#include "modules/ops/rules/OpsDashboard.h"

#include "core/theme/AppColors.h"
#include "modules/ops/rules/OpsStaffRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace app::ops {

namespace {

// Logs that are not completed still count in entries.size(), the divisor of the pct() methods, so
// they lower the share: 3 completed of 4 give 0.75.
int completedOf(const QList<OpsLogEntry> &entries) {
    return int(std::count_if(entries.begin(), entries.end(), [](const OpsLogEntry &e) { return e.log.isCompleted(); }));
}

// Compares raw UTF-16 values, whatever the locale, so the order is the same on every machine but
// is not Vietnamese dictionary order.
bool codeUnitLess(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; }

} // namespace

// Both limits are inclusive and the higher one is tested first: with amberFrom 0.6, 3 of 5 is
// Close and 2 of 5 is Behind.
OpsBand bandOf(double share, double amberFrom) {
    if (share >= 1) return OpsBand::Done;
    if (share >= amberFrom) return OpsBand::Close;
    return OpsBand::Behind;
}

// Tests the shape, not the range: "25:00" and "23:75" pass, "9:00" does not. derive() relies on
// this both for cutting the text at fixed positions and for sorting the slots, and handles the
// large values itself.
bool isTwoDigitTime(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{2}:[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

int OpsStaffGroup::completed() const { return completedOf(entries); }
double OpsStaffGroup::pct() const { return shareOf(completed(), int(entries.size())); }

int OpsRoleGroup::completed() const { return completedOf(entries); }
double OpsRoleGroup::pct() const { return shareOf(completed(), int(entries.size())); }

// The hash maps a staff id to its group's position in the list, which keeps the groups in order of
// first appearance. Logs without a staff id share the key "x". Two people with the same name stay
// apart, because the id decides and not the name.
QList<OpsStaffGroup> OpsRoleGroup::byStaff() const {
    QList<OpsStaffGroup> groups;
    QHash<QString, int> index;
    for (const OpsLogEntry &e : entries) {
        const QString key = e.log.staffId.value_or(QStringLiteral("x"));
        if (!index.contains(key)) {
            index.insert(key, int(groups.size()));
            groups.append(OpsStaffGroup{e.log.staffName.value_or(QStringLiteral("?")), {}});
        }
        groups[index.value(key)].entries.append(e);
    }
    return groups;
}

int OpsTimeSlot::completed() const { return completedOf(entries); }
double OpsTimeSlot::pct() const { return shareOf(completed(), int(entries.size())); }

// A day without logs has ratio 0 and allDone() false, so it comes out as Behind.
OpsDashboardData::Hero OpsDashboardData::heroState() const {
    if (allDone()) return Hero::AllDone;
    return ratio >= 0.6 ? Hero::OnTrack : Hero::Behind;
}

OpsDashboardData OpsDashboardData::derive(const QList<OpsDailyLogModel> &logs,
                                          const QList<OpsTaskTemplateModel> &templates,
                                          const QList<OpsRoleModel> &roles, const QDateTime &now) {
    QHash<QString, OpsTaskTemplateModel> byId;
    // Of templates with the same id, the last one wins.
    for (const OpsTaskTemplateModel &t : templates) byId.insert(t.id, t);
    const QHash<QString, OpsRoleModel> rolesIndex = rolesById(roles);

    OpsDashboardData d;
    // Logs whose template is unknown count here as well, and also get an entry in the groups
    // below.
    d.total = int(logs.size());
    for (const OpsDailyLogModel &log : logs) {
        if (log.isCompleted()) ++d.completed;
        if (log.isMissed()) ++d.missed;
    }
    d.ratio = shareOf(d.completed, d.total);

    QHash<QString, int> groupIndex;
    QHash<QString, int> slotIndex;
    QSet<QString> overdueSeen;
    for (const OpsDailyLogModel &log : logs) {
        // The pointer into byId stays valid through the loop body because the hash is not changed
        // after it was filled.
        const auto found = byId.constFind(log.templateId);
        const OpsTaskTemplateModel *t = found == byId.constEnd() ? nullptr : &*found;
        const OpsLogEntry entry{log, log.staffName.value_or(QStringLiteral("?")), t ? t->title : QStringLiteral("?")};

        // Role groups, keyed by role id (a role that is gone forms its own "Tất cả vai trò" group).
        const std::optional<QString> roleId = t ? t->storeRoleId : std::nullopt;
        // A log with an unknown template and one whose template has no role id both land under
        // "__all__".
        const QString key = roleId.value_or(QStringLiteral("__all__"));
        if (!groupIndex.contains(key)) {
            // Grey stays for entries without a role id; an id that is not among the roles turns
            // navy.
            QColor color = AppColors::color(AppColors::mutedGrey);
            if (roleId) {
                const auto role = rolesIndex.constFind(*roleId);
                color = role != rolesIndex.constEnd() ? role->colorValue() : AppColors::color(AppColors::deepNavy);
            }
            groupIndex.insert(key, int(d.roleGroups.size()));
            // The first log to reach a key fixes the group's label and colour; later logs with
            // that key only add entries.
            d.roleGroups.append(OpsRoleGroup{key, t && t->roleName ? *t->roleName : allRolesLabel(), color, {}});
        }
        d.roleGroups[groupIndex.value(key)].entries.append(entry);

        // Time slots.
        const QString label = t && t->targetTime ? *t->targetTime : unknownSlotLabel();
        if (!slotIndex.contains(label)) {
            slotIndex.insert(label, int(d.timeSlots.size()));
            d.timeSlots.append(OpsTimeSlot{label, {}});
        }
        d.timeSlots[slotIndex.value(label)].entries.append(entry);

        // Overdue: pending past today's "HH:mm" (25:00 carries into the next day), no grace.
        if (log.status == QLatin1String("pending") && t && t->targetTime && isTwoDigitTime(*t->targetTime)) {
            // The shape test above guarantees five characters, so the hour is at 0 and 1 and the
            // minute at 3 and 4.
            const int hour = t->targetTime->left(2).toInt();
            const int minute = t->targetTime->mid(3, 2).toInt();
            const int minutes = hour * 60 + minute;
            // QTime takes only hours 0 to 23 and minutes 0 to 59, so whole days are split off
            // first. "23:75" is 1455 minutes: one day on, at 00:15. "25:00" is 1500: tomorrow at
            // 01:00, which cannot lie before now.
            const QDateTime due(now.date().addDays(minutes / (24 * 60)),
                                QTime((minutes % (24 * 60)) / 60, minutes % 60));
            // Names are compared here, not staff ids, so two people with the same name are listed
            // once, as are all logs that show "?".
            if (due < now && !overdueSeen.contains(entry.staff)) {
                overdueSeen.insert(entry.staff);
                d.overdueNames << entry.staff;
            }
        }
    }
    // Several groups can carry the same label, for instance two missing roles; the stable sort
    // leaves those in order of first appearance. From here on the positions in groupIndex no
    // longer hold.
    std::stable_sort(d.roleGroups.begin(), d.roleGroups.end(),
                     [](const OpsRoleGroup &a, const OpsRoleGroup &b) { return codeUnitLess(a.label, b.label); });
    // Two-digit times come first and all other labels after them, each part by code unit: "09:00",
    // "13:00", "9:00", "Không xác định".
    std::stable_sort(d.timeSlots.begin(), d.timeSlots.end(), [](const OpsTimeSlot &a, const OpsTimeSlot &b) {
        const bool aTime = isTwoDigitTime(a.label);
        const bool bTime = isTwoDigitTime(b.label);
        if (aTime != bTime) return aTime;
        return codeUnitLess(a.label, b.label);
    });
    return d;
}

} // namespace app::ops
