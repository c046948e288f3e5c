#pragma once
// The staff screen's pure rules: who counts as a manager, the list's search and role filter, the counts of the
// header and the right panel, and the texts of the detail sheet's profile.
#include "core/models/SessionData.h"
#include "core/models/StaffMember.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::staff {

// The owner flag, or a role text that is exactly "owner" or "manager", or "quản lý" in lower case.
bool isManagerSession(const std::optional<SessionData> &session);

// Name (lower case) contains the query (lower case), or the phone contains the query as typed, or — for a query
// with a leading 0 — the phone contains it in its "+84" form. An empty query matches everyone.
bool matchesStaffQuery(const StaffMember &member, const QString &query);
// "all", or the store role (a name of `storeRoleNames`) the member's role text counts under (`storeRoleIndexFor`:
// a joined member's "waiter" is under "Phục vụ", else "Nhân viên"), or the role text exactly.
bool matchesRoleFilter(const StaffMember &member, const QString &roleFilter, const QStringList &storeRoleNames = {});
QList<StaffMember> filterStaff(const QList<StaffMember> &members, const QString &roleFilter, const QString &query,
                               const QStringList &storeRoleNames = {});

int onShiftCount(const QList<StaffMember> &members);
struct RoleCount {
    QString role;
    int count = 0;
    bool operator==(const RoleCount &) const = default;
};
// One row per role as it is shown (roleDisplayName: "cashier" and "Thu ngân" are one row "Thu ngân"), in the
// order each first occurs.
QList<RoleCount> roleCounts(const QList<StaffMember> &members);
// "N thành viên • M đang làm ca".
QString headerCountText(const QList<StaffMember> &members);

// The amount truncated toward zero, digits in groups of three separated by ",": 2500000 → "2,500,000".
QString _fmtMoney(double amount);
// An ISO-8601 date or date-time as "dd/MM/yyyy"; any other text unchanged.
QString _fmtDate(const QString &text);
// A profile amount in its edit field: whole digits when above 0, else empty.
QString amountFieldText(double amount);
// A profile amount shown read-only: "2,500,000đ", or "—" for 0.
QString amountDisplayText(double amount);
// A typed salary: empty is 0; "2.500.000", "2,500,000" and "2500000" are the same amount; anything else none.
std::optional<double> parseSalaryText(const QString &text);
// The message under a salary field whose text was refused.
QString salaryRefusedMessage();
// The initial of a display name: its first character in upper case, "?" for an empty name.
QString initialOf(const QString &displayName);

// The form sheet's quick presets and colour palette of shifts.
struct ShiftPreset {
    QString name;
    int startHour, startMinute, endHour, endMinute;
    QString color;
};
const QList<ShiftPreset> &shiftPresets();
const QStringList &shiftPalette();
// The preset whose name equals the text exactly (none for any other text).
std::optional<int> presetMatching(const QString &name);
// The palette entry equal to the colour text exactly.
std::optional<int> swatchMatching(const QString &color);

} // namespace app::staff
