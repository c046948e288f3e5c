#pragma once
// The attendance tab's sums: one pass over the period's shifts, per member and in total.
#include <velico/Json.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace app {

struct StaffInfo {
    QString name = QStringLiteral("Nhân viên");
    QString role = QStringLiteral("cashier");
};

struct AttendanceShift {
    QString userId;
    QDateTime clockIn;
    std::optional<QDateTime> clockOut; // none while the shift is open
    bool late = false;
    std::optional<double> latitude;
    std::optional<double> longitude;

    // A staff_shifts row; throws platform::AppError for a row without user_id or a readable clock_in.
    static AttendanceShift fromJson(const Json &row);
};

// The store's attendance point and radius (metres).
struct AttendancePlace {
    std::optional<double> latitude;
    std::optional<double> longitude;
    double radius = 200;
};

struct StaffReportRow {
    QString userId;
    QString name;
    QString role;
    int shifts = 0;
    double hours = 0;
    int late = 0;
    int offSite = 0;
    int withoutPosition = 0;
};

struct AttendanceSummary {
    int shifts = 0;
    double hours = 0;
    int late = 0;
    int offSite = 0;
    QList<StaffReportRow> rows; // most hours first
};

// Members keyed by user id from rows "user_id, role, user_accounts(display_name)"; a later row replaces an earlier.
// Throws platform::AppError for a row without user_id.
QHash<QString, StaffInfo> staffInfoFromRows(const QList<Json> &rows);

// Whole minutes from clock-in to clock-out, over 60; a clock-out before its clock-in counts 0.
double shiftHours(const QDateTime &clockIn, const QDateTime &clockOut);
// Off the premises: a position farther than the radius from the store's point (equal is on site).
bool isOffSite(double latitude, double longitude, const AttendancePlace &place);

// Open shifts count up to `now`. A user who is no longer a member is "Ẩn danh (<id>)" with the role "staff".
AttendanceSummary summariseAttendance(const QHash<QString, StaffInfo> &members, const QList<AttendanceShift> &shifts,
                                      const AttendancePlace &place, const QDateTime &now);

// "Chủ quán", "Quản lý", "Thu ngân", "Phục vụ", "Bếp"; any other role as stored.
QString translateRole(const QString &role);

} // namespace app
