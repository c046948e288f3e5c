/*
 * Turns shift records, a session and positions into the figures, labels and yes/no answers of the
 * time clock. The functions keep no state, and those that depend on the time take `now` from the
 * caller, so figures computed for one redraw can share the same moment. wholeMinutes and isToday
 * are the base: the member's chips, the panel and the group summaries add up the one and count
 * with the other. A manager's list can pass through applyFilter, then groupClosed, then
 * groupSummary, while the week and month helpers move and label the chosen period.
 */
#include "modules/chamcong/ChamCongRules.h"

#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "core/utils/NameText.h"
#include "platform/facades/Location.h"

#include <cmath>

namespace app::chamcong {

namespace {
// Two is a minimum width: 7 becomes "07", while 100 stays "100".
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

bool isManager(const std::optional<SessionData> &session) {
    if (!session) return false;
    if (session->isOwner) return true;
    if (session->role == QLatin1String("manager")) return true;
    return nameKey(session->role).toLower() == QStringLiteral("quản lý");
}

// A negative duration counts as zero. With 3723 seconds, h is 1, m is 62 % 60 = 2 and s is 3,
// giving "1h 02m 03s"; below one hour the hour part is left out.
QString _fmtElapsed(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h == 0) return twoDigits(m) + QLatin1Char(':') + twoDigits(s);
    return QString::number(h) + QStringLiteral("h ") + twoDigits(m) + QStringLiteral("m ") + twoDigits(s) +
           QLatin1Char('s');
}

QString hoursText(qint64 minutes) { return QString::number(minutes / 60) + QLatin1Char('h') + twoDigits(minutes % 60); }

// The cut happens per shift, before anything is summed: two shifts of 90 seconds add up to 2
// minutes, not 3. Totals that should agree with each other must go through here.
qint64 wholeMinutes(const ShiftRecord &shift, const QDateTime &now) { return shift.durationSecs(now) / 60; }

// Both sides are converted to local time first, so a clock-in stored in UTC shortly before local
// midnight still falls on the right local day.
bool isToday(const ShiftRecord &shift, const QDateTime &now) {
    return shift.clockIn.toLocalTime().date() == now.toLocalTime().date();
}

// Today's and the week's sums are independent, so a shift of today adds to both. Open shifts count
// up to `now`, so these sums grow while a shift runs.
MemberStats memberStats(const QList<ShiftRecord> &shifts, const QDateTime &now) {
    MemberStats stats;
    const QDateTime monday = _mondayOf(now);
    for (const ShiftRecord &s : shifts) {
        const qint64 minutes = wholeMinutes(s, now);
        if (isToday(s, now)) {
            ++stats.todayShifts;
            stats.todayMinutes += minutes;
        }
        if (s.clockIn >= monday) stats.weekMinutes += minutes;
    }
    return stats;
}

// Open shifts count in `total`, and in `today` when they began today, but add no hours. The hours
// therefore stay still while a shift runs: closed shifts of 50 and 40 minutes make 90 / 60 = 1.5.
PanelFigures panelFigures(const QList<ShiftRecord> &shifts, const QDateTime &now) {
    PanelFigures f;
    f.total = int(shifts.size());
    qint64 closedMinutes = 0;
    for (const ShiftRecord &s : shifts) {
        if (!s.clockOut)
            ++f.open;
        else
            closedMinutes += wholeMinutes(s, now);
        if (isToday(s, now)) ++f.today;
    }
    f.totalHours = roundedDecimalText(double(closedMinutes) / 60.0, 1) + QLatin1Char('h');
    return f;
}

qint64 wholeMetres(double metres) { return qint64(std::trunc(metres)); }

LocationBadge locationBadge(const ShiftRecord &shift, const std::optional<StoreLocation> &store) {
    // The store's point is tested before the shift's, so a store without one gets no badge even
    // for shifts that lack a position.
    if (!store || !store->lat || !store->lng) return {};
    if (!shift.latitude || !shift.longitude) return {BadgeKind::NoGps, QStringLiteral("⚠️ Không GPS")};
    const double d = platform::Location::distanceBetween(*shift.latitude, *shift.longitude, *store->lat, *store->lng);
    // The comparison uses the full distance and the text the cut one: with a radius of 200, a
    // distance of 200.4 m is offsite yet reads "200m". Exactly 200 still counts as at the store.
    if (d > store->radius)
        return {BadgeKind::Offsite,
                QStringLiteral("⚠️ Lệch ") + QString::number(wholeMetres(d)) + QLatin1Char('m')};
    return {BadgeKind::AtStore, QStringLiteral("✓ Ở quán")};
}

QString fenceMessage(double distance, double radius) {
    return QStringLiteral("Hệ thống phát hiện bạn đang cách quán khoảng ") + QString::number(wholeMetres(distance)) +
           QStringLiteral("m (vượt quá giới hạn ") + QString::number(wholeMetres(radius)) +
           QStringLiteral("m).\n\nCa chấm công này của bạn sẽ bị gắn cờ \"Lệch vị trí\" gửi đến chủ quán. "
                          "Bạn có muốn tiếp tục?");
}

QString stampTimeText(const QDateTime &local) { return local.toString(QStringLiteral("HH:mm dd/MM/yyyy")); }

QString stampPlaceText(std::optional<double> latitude, std::optional<double> longitude) {
    if (!latitude || !longitude) return noPositionText();
    return roundedDecimalText(*latitude, 6) + QStringLiteral(", ") + roundedDecimalText(*longitude, 6);
}

QList<ShiftRecord> applyFilter(const QList<ShiftRecord> &shifts, const PeriodChoice &choice, const QDateTime &now) {
    QList<ShiftRecord> out;
    const QDate today = now.toLocalTime().date();
    // The week is half-open: its Monday 00:00 belongs to it, the next Monday 00:00 does not.
    // addDays moves by calendar days, so the end stays at local midnight even if the clocks change
    // in between. The other periods ignore this value.
    const QDateTime weekEnd = choice.weekStart.addDays(7);
    for (const ShiftRecord &s : shifts) {
        const QDateTime in = s.clockIn.toLocalTime();
        bool keep = false;
        switch (choice.period) {
        case Period::Today:
            keep = in.date() == today;
            break;
        case Period::Week:
            keep = in >= choice.weekStart && in < weekEnd;
            break;
        case Period::Month:
            keep = in.date().year() == choice.year && in.date().month() == choice.month;
            break;
        }
        if (keep) out.append(s);
    }
    return out;
}

// Open shifts are skipped, so someone with nothing but an open shift gets no group. The first
// spelling met names the group, later ones that sameName accepts join it, and shifts keep their
// input order.
QList<EmployeeGroupData> groupClosed(const QList<ShiftRecord> &shifts) {
    QList<EmployeeGroupData> groups;
    for (const ShiftRecord &s : shifts) {
        if (!s.clockOut) continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const EmployeeGroupData &g) { return sameName(g.name, s.staffName); });
        if (it == groups.end())
            groups.append({s.staffName, {s}});
        else
            it->shifts.append(s);
    }
    return groups;
}

QString groupSummary(const EmployeeGroupData &group, const QDateTime &now) {
    qint64 minutes = 0;
    for (const ShiftRecord &s : group.shifts) minutes += wholeMinutes(s, now);
    // durationText is fed seconds, so the summed whole minutes are multiplied back by 60.
    return QString::number(group.shifts.size()) + QStringLiteral(" ca · ") + ShiftRecord::durationText(minutes * 60) +
           QStringLiteral(" làm việc");
}

QString periodCountLabel(Period period) {
    switch (period) {
    case Period::Week:
        return QStringLiteral("Ca tuần");
    case Period::Month:
        return QStringLiteral("Ca tháng");
    // Today leaves the switch to share the final return, which gives the function a result on
    // every path.
    case Period::Today:
        break;
    }
    return QStringLiteral("Ca hôm nay");
}

QString emptyText(Period period) {
    switch (period) {
    case Period::Week:
        return QStringLiteral("Không có ca trong tuần này");
    case Period::Month:
        return QStringLiteral("Không có ca trong tháng này");
    case Period::Today:
        break;
    }
    return QStringLiteral("Chưa có ca nào hôm nay");
}

QString weekLabel(const QDateTime &weekStart) {
    const QDate start = weekStart.date();
    return QStringLiteral("Tuần ") + QString::number(start.weekNumber()) + QStringLiteral(" · ") +
           start.toString(QStringLiteral("dd/MM")) + QStringLiteral("–") +
           start.addDays(6).toString(QStringLiteral("dd/MM"));
}

bool weekNextAllowed(const QDateTime &weekStart, const QDateTime &now) { return weekStart.addDays(7) < now.addDays(1); }

QString monthLabel(int year, int month) {
    return QStringLiteral("Tháng ") + QString::number(month) + QStringLiteral(" / ") + QString::number(year);
}

// Just the current month blocks the step, so paging forward month by month from the past stops
// there.
bool monthNextAllowed(int year, int month, const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    return !(year == today.year() && month == today.month());
}

// Handles a single step, since a wrap sets the month outright: 12/2025 forward gives 1/2026, and
// 1/2026 back gives 12/2025. A larger step over the year's end would land on the wrong month.
void stepMonth(int &year, int &month, int direction) {
    month += direction;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
}

} // namespace app::chamcong
