#pragma once
// The time clock's rules, free of widgets: who counts as a manager, the texts of durations and figures, the
// location badge, the fence question, and the manager view's periods, groups and navigation bars.
#include "core/models/SessionData.h"
#include "core/models/ShiftRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace app::chamcong {

// Owner flag, or role exactly "owner" or "manager", or role in lower case exactly "quản lý".
bool isManager(const std::optional<SessionData> &session);

// 5 min 7 s → "05:07"; 2 h 3 min 4 s → "2h 03m 04s".
QString _fmtElapsed(qint64 seconds);
// A total of whole minutes as "0h05", "7h30".
QString hoursText(qint64 minutes);
// A shift's duration cut to whole minutes (open shifts count up to `now`).
qint64 wholeMinutes(const ShiftRecord &shift, const QDateTime &now);
bool isToday(const ShiftRecord &shift, const QDateTime &now);

// The member's three chips.
struct MemberStats {
    int todayShifts = 0;
    qint64 todayMinutes = 0;
    qint64 weekMinutes = 0;  // shifts from 00:00 of this week's Monday on
};
MemberStats memberStats(const QList<ShiftRecord> &shifts, const QDateTime &now);

// The right panel's "Tổng quan".
struct PanelFigures {
    int total = 0;
    int open = 0;
    int today = 0;
    QString totalHours;  // closed shifts' whole minutes ÷ 60 with one decimal + "h"
};
PanelFigures panelFigures(const QList<ShiftRecord> &shifts, const QDateTime &now);

// The store's attendance point as the badges see it.
struct StoreLocation {
    std::optional<double> lat;
    std::optional<double> lng;
    double radius = 200;
};

enum class BadgeKind { None, Offsite, AtStore, NoGps };
struct LocationBadge {
    BadgeKind kind = BadgeKind::None;
    QString text;
};
// No store location (loading, failed) or no store point: no badge.
LocationBadge locationBadge(const ShiftRecord &shift, const std::optional<StoreLocation> &store);
// The red tag of a row whose server-stored distance exceeds its stored radius.
inline QString offsiteTag() { return QStringLiteral("Lệch vị trí"); }

// Metres with the fraction dropped.
qint64 wholeMetres(double metres);
// The fence dialog's text.
QString fenceMessage(double distance, double radius);
// The stamp's lines: "HH:mm dd/MM/yyyy" and the position with 6 decimals, or "Không xác định vị trí".
QString stampTimeText(const QDateTime &local);
QString stampPlaceText(std::optional<double> latitude, std::optional<double> longitude);
inline QString noPositionText() { return QStringLiteral("Không xác định vị trí"); }

// ---- the manager view
enum class Period { Today = 0, Week = 1, Month = 2 };

struct PeriodChoice {
    Period period = Period::Today;
    QDateTime weekStart;  // local midnight of a Monday
    int year = 0;
    int month = 0;
};

// The shifts whose local clock-in lies in the period.
QList<ShiftRecord> applyFilter(const QList<ShiftRecord> &shifts, const PeriodChoice &choice, const QDateTime &now);

struct EmployeeGroupData {
    QString name;
    QList<ShiftRecord> shifts;
};
// The closed shifts by staff name, in the order each name first occurs.
QList<EmployeeGroupData> groupClosed(const QList<ShiftRecord> &shifts);
// "2 ca · 2h05 làm việc"
QString groupSummary(const EmployeeGroupData &group, const QDateTime &now);

QString periodCountLabel(Period period);  // "Ca hôm nay", "Ca tuần", "Ca tháng"
QString emptyText(Period period);

// "Tuần 1 · 29/12–04/01" (ISO-8601 week of the week start).
QString weekLabel(const QDateTime &weekStart);
bool weekNextAllowed(const QDateTime &weekStart, const QDateTime &now);
// "Tháng 1 / 2026"
QString monthLabel(int year, int month);
bool monthNextAllowed(int year, int month, const QDateTime &now);
// One month back (-1) or forward (1) across years.
void stepMonth(int &year, int &month, int direction);

} // namespace app::chamcong
