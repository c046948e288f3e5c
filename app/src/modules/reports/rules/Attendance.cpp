/*
 * Reads shift and member rows from JSON and reduces them to attendance totals, overall and per
 * user. Reading is strict about what the sums depend on, the user and the times, and throws there,
 * while other missing fields fall back to defaults. The summary then runs once over the shifts,
 * measuring each one's hours and distance and adding both to the total and to the user's row. The
 * current time is passed in, so the result depends on the arguments alone.
 */
#include "modules/reports/rules/Attendance.h"

#include "core/repositories/StoreCalls.h"
#include "core/utils/EpochMillis.h"
#include "platform/errors/AppError.h"

#include <QGeoCoordinate>
#include <algorithm>

namespace app {

namespace {


// Accepts JSON numbers only: a missing key, a null or a number written as text all give no value.
std::optional<double> numberAt(const Json &row, const char *key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// Turns ISO text into a local date and time; `what` names the field in the error message.
QDateTime instant(const QString &text, const char *what) {
    const std::optional<qint64> ms = isoTextToMs(text);
    if (!ms) throw platform::AppError(QStringLiteral("Thời gian %1 không đọc được: %2").arg(QLatin1String(what), text));
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

} // namespace

AttendanceShift AttendanceShift::fromJson(const Json &row) {
    AttendanceShift s;
    const std::optional<QString> user = rows::textMember(row, "user_id");
    if (!user || user->isEmpty()) throw platform::AppError(QStringLiteral("Ca làm thiếu nhân viên"));
    s.userId = *user;
    const std::optional<QString> in = rows::textMember(row, "clock_in");
    if (!in) throw platform::AppError(QStringLiteral("Ca làm thiếu giờ vào"));
    s.clockIn = instant(*in, "vào ca");
    // A missing clock-out leaves the shift open, but one that is present and unreadable throws, so
    // it can't pass for an open shift.
    if (const std::optional<QString> out = rows::textMember(row, "clock_out")) s.clockOut = instant(*out, "ra ca");
    if (auto it = row.find("is_late"); it != row.end() && it->is_boolean()) s.late = it->get<bool>();
    s.latitude = numberAt(row, "latitude");
    s.longitude = numberAt(row, "longitude");
    return s;
}

QHash<QString, StaffInfo> staffInfoFromRows(const QList<Json> &rows) {
    QHash<QString, StaffInfo> members;
    for (const Json &row : rows) {
        const std::optional<QString> user = rows::textMember(row, "user_id");
        if (!user || user->isEmpty()) throw platform::AppError(QStringLiteral("Thành viên thiếu mã người dùng"));
        StaffInfo info;
        // A missing role or name keeps the default from StaffInfo, so an incomplete member still
        // gets a row.
        if (const std::optional<QString> role = rows::textMember(row, "role")) info.role = *role;
        if (auto acc = row.find("user_accounts"); acc != row.end() && acc->is_object())
            if (const std::optional<QString> name = rows::textMember(*acc, "display_name")) info.name = *name;
        members.insert(*user, info);
    }
    return members;
}

double shiftHours(const QDateTime &clockIn, const QDateTime &clockOut) {
    const qint64 seconds = clockIn.secsTo(clockOut);
    if (seconds <= 0) return 0;
    // The integer division drops the leftover seconds first: 5430 seconds are 90 minutes, so 1.5
    // hours.
    return double(seconds / 60) / 60.0;
}

bool isOffSite(double latitude, double longitude, const AttendancePlace &place) {
    // Without a complete store point there is nothing to measure from, so no shift counts as off
    // site.
    if (!place.latitude || !place.longitude) return false;
    const double distance = QGeoCoordinate(latitude, longitude).distanceTo(QGeoCoordinate(*place.latitude, *place.longitude));
    return distance > place.radius;
}

AttendanceSummary summariseAttendance(const QHash<QString, StaffInfo> &members, const QList<AttendanceShift> &shifts,
                                      const AttendancePlace &place, const QDateTime &now) {
    AttendanceSummary sum;
    // Maps a user to an index in the rows, not to a pointer, because appending can move the list's
    // storage.
    QHash<QString, int> rowOf;
    for (const AttendanceShift &s : shifts) {
        const double hours = shiftHours(s.clockIn, s.clockOut.value_or(now));
        // A shift lacking either coordinate is counted as without position and never as off site,
        // so a shift adds to one of the two counts at most.
        const bool noPosition = !s.latitude || !s.longitude;
        const bool offSite = !noPosition && isOffSite(*s.latitude, *s.longitude, place);
        ++sum.shifts;
        sum.hours += hours;
        sum.late += s.late ? 1 : 0;
        sum.offSite += offSite ? 1 : 0;

        auto it = rowOf.find(s.userId);
        if (it == rowOf.end()) {
            StaffReportRow row;
            row.userId = s.userId;
            if (auto m = members.find(s.userId); m != members.end()) {
                row.name = m->name;
                row.role = m->role;
            } else {
                row.name = QStringLiteral("Ẩn danh (%1)").arg(s.userId);
                row.role = QStringLiteral("staff");
            }
            it = rowOf.insert(s.userId, int(sum.rows.size()));
            sum.rows << row;
        }
        // Taken only after a possible append, which could otherwise leave the reference dangling.
        StaffReportRow &row = sum.rows[*it];
        ++row.shifts;
        row.hours += hours;
        row.late += s.late ? 1 : 0;
        row.offSite += offSite ? 1 : 0;
        row.withoutPosition += noPosition ? 1 : 0;
    }
    // Must come last, since sorting makes the stored indexes stale. Users with equal hours keep
    // the order in which their first shifts appeared.
    std::stable_sort(sum.rows.begin(), sum.rows.end(),
                     [](const StaffReportRow &a, const StaffReportRow &b) { return a.hours > b.hours; });
    return sum;
}

// Compares in lower case, so "Owner" matches too, but returns an unknown role in its original
// spelling.
QString translateRole(const QString &role) {
    const QString r = role.toLower();
    if (r == QLatin1String("owner")) return QStringLiteral("Chủ quán");
    if (r == QLatin1String("manager")) return QStringLiteral("Quản lý");
    if (r == QLatin1String("cashier")) return QStringLiteral("Thu ngân");
    if (r == QLatin1String("waiter")) return QStringLiteral("Phục vụ");
    if (r == QLatin1String("kitchen")) return QStringLiteral("Bếp");
    return role;
}

} // namespace app
