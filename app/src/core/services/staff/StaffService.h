#pragma once
// Staff of a store: the member list, adding by phone, removal, role changes, pay profiles and the permission
// log; roles and their permissions; clock-in and clock-out records. Stateless; the store and acting user are
// always passed in.
//
//   QList<StaffMember> staff = co_await StaffService::getStaffList(storeId);
//   AddStaffResult r = co_await StaffService::addStaffByPhone(requestId, "0901 234 567", "cashier", storeId);
//   QString canon = StaffService::canonicalRole("Quản lý ca");          // "manager"
//   std::optional<QString> shift = co_await StaffService::clockIn(me, storeId, {}, {}, {}, {});
//
// Reads print their console line and rethrow: a failed read is never shown as an empty list or as defaults.
// The writes another device may make (role, removal, permissions, clock-in) take an optional client: that
// device's own (nullptr: the shared one).
#include "core/models/ShiftRecord.h"
#include "core/models/StaffMember.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

// The ten action permission keys, in their order.
const QStringList &allActionPermissionKeys();
// The twelve module keys a role can hold, in their order.
const QStringList &allRoleModuleKeys();

class StaffService {
public:
    // `client` when given, else the shared back-end client (nullptr when it was never created).
    static platform::backend::BackendClient *_db(platform::backend::BackendClient *client = nullptr);

    // --- staff directory ---
    static QCoro::Task<QList<StaffMember>> getStaffList(QString storeId);
    // One server transaction (membership, profile, log). `requestId` stays the same across retries of one
    // submission: a retry after an attempt that landed answers success.
    static QCoro::Task<AddStaffResult> addStaffByPhone(QString requestId, QString phone, QString role, QString storeId);
    static QCoro::Task<> removeStaff(QString byUserId, QString displayName, QString storeId, QString userId,
                                     platform::backend::BackendClient *client = nullptr);
    static QCoro::Task<> updateRole(QString byUserId, QString newRole, QString oldRole, QString storeId, QString userId,
                                    platform::backend::BackendClient *client = nullptr);
    static QCoro::Task<> updateProfile(QString userId, QString storeId, QString jobDesc,
                                       std::optional<QString> startDate, double baseSalary, double hourlyRate);
    // Appends one staff_perm_logs row; never fails.
    static QCoro::Task<> _logPermChange(QString action, QString byUser, Json detail, QString storeId,
                                        std::optional<QString> targetUser,
                                        platform::backend::BackendClient *client = nullptr);
    static QString _defaultJobDesc(const QString &role);
    // Trim, drop whitespace, "-", "(", ")"; a leading "0" becomes "+84", a leading "84" gets "+".
    static QString _normalizeStaffPhone(const QString &phone);

    // --- roles and permissions ---
    static QString canonicalRole(const QString &role);
    static QStringList guessDefaultPermsForRole(const QString &role);
    // The built-in module list of a canonical role (empty for any other text).
    static QStringList builtInModules(const QString &canonical);
    // Owner and manager: all ten without a read. No stored row: the guess. A failed read throws.
    static QCoro::Task<QStringList> getActionPermissions(QString storeId, QString role);
    static QCoro::Task<> setActionPermissions(QStringList keys, QString role, QString storeId,
                                              QString changedByUserId = QStringLiteral("system"),
                                              platform::backend::BackendClient *client = nullptr);
    static QCoro::Task<QStringList> getModulePermissions(QString storeId, QString role);

    // --- attendance ---
    // The open row's id (today's open row is reused; an older one is closed first), none without a client.
    static QCoro::Task<std::optional<QString>> clockIn(QString userId, QString storeId,
                                                       std::optional<QString> driveFileId,
                                                       std::optional<double> latitude, std::optional<double> longitude,
                                                       std::optional<QString> photoUrl,
                                                       platform::backend::BackendClient *client = nullptr);
    // Closes an open row; a row that is already closed is left as it is.
    static QCoro::Task<> clockOut(QString shiftId);
    // The member's open shift in the store ({id, clock_in, note}), or null. Throws on a failed read.
    static QCoro::Task<Json> getOpenShift(QString userId, QString storeId);
    static QCoro::Task<QList<ShiftRecord>> getShifts(int limit, QString storeId, std::optional<QString> userId);

    // The marker note of a shift closed by the next day's clock-in.
    static QString autoCloseMarker() { return QStringLiteral("[Hệ thống tự động kết ca do quên đóng]"); }
    // Tests: the current local time (nullptr: the real clock).
    static void setClockForTests(std::function<QDateTime()> clock);
    static QDateTime now();
};

} // namespace app
