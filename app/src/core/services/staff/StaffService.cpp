// StaffService: the staff directory and the permission log.
#include "core/services/staff/StaffService.h"
#include "core/services/staff/StaffCalls.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/SupabaseService.h"
#include "core/services/staff/StaffSyncService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace app {

using namespace staffcalls;

using platform::backend::BackendClient;
using platform::backend::BackendError;

namespace {

} // namespace

BackendClient *StaffService::_db(BackendClient *client) { return client ? client : SupabaseService::client(); }

// "0901 234 567" and "84901234567" both become "+84901234567", so one number typed in two ways
// reaches the server as the same text. Only one prefix rule applies: "084 123 4567" becomes
// "+84841234567", its own 84 being part of the number. Text that starts otherwise, such as
// "+84...", keeps its prefix, and characters other than those skipped, dots for example, stay in.
QString StaffService::_normalizeStaffPhone(const QString &phone) {
    QString out;
    for (const QChar c : phone.trimmed()) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')) continue;
        out.append(c);
    }
    if (out.startsWith(QLatin1Char('0'))) return QStringLiteral("+84") + out.mid(1);
    if (out.startsWith(QLatin1String("84"))) return QLatin1Char('+') + out;
    return out;
}

// Matches canonical keys exactly; any other role text gives an empty description.
QString StaffService::_defaultJobDesc(const QString &role) {
    if (role == QLatin1String("manager"))
        return QStringLiteral("Quản lý quán, hỗ trợ chủ quán điều hành và xử lý vấn đề phát sinh.");
    if (role == QLatin1String("cashier"))
        return QStringLiteral("Tiếp nhận đơn hàng, thanh toán và chăm sóc khách hàng tại quầy.");
    if (role == QLatin1String("waiter"))
        return QStringLiteral("Phục vụ tại bàn, ghi nhận order và mang đồ uống/thức ăn cho khách.");
    if (role == QLatin1String("kitchen")) return QStringLiteral("Chuẩn bị và chế biến đồ uống/thức ăn theo phiếu bếp.");
    if (role == QLatin1String("stock")) return QStringLiteral("Quản lý tồn kho, nhập hàng và kiểm tra nguyên liệu.");
    return {};
}

// Joins three reads in memory: members with their accounts, pay profiles, and open shifts. The
// result follows the order of the member rows. An empty list means no client or no members to
// show; a failed read throws instead.
QCoro::Task<QList<StaffMember>> StaffService::getStaffList(QString storeId) {
    BackendClient *db = _db();
    if (!db) co_return {};
    try {
        const Json members = co_await db->from(QStringLiteral("store_members"))
                                 .select(QStringLiteral("role, is_owner, user_id, shift_config_id, "
                                                        "user_accounts(id, phone, display_name)"))
                                 .eq(QStringLiteral("store_id"), s(storeId))
                                 .execute();
        // Leaves before the other two reads, which would have no user ids to look for.
        if (!members.is_array() || members.empty()) co_return {};
        Json userIds = Json::array();
        for (const Json &m : members) userIds.push_back(m.value("user_id", Json()));

        // `db` was fetched before the first wait, so each later query asks for the client again
        // through liveDb, which throws if it is gone by then.
        const Json profileRows = co_await liveDb().from(QStringLiteral("staff_profiles"))
                                     .select(QStringLiteral("user_id, hourly_rate, base_salary, job_desc, start_date"))
                                     .eq(QStringLiteral("store_id"), s(storeId))
                                     .in(QStringLiteral("user_id"), userIds)
                                     .execute();
        QHash<QString, Json> profiles;
        // Keyed by user id so that each member below finds its profile without another request.
        for (const Json &p : profileRows) profiles.insert(jsonText(p, "user_id"), p);

        // A shift without a clock_out is still open, and having one is what counts as being on
        // shift.
        const Json openRows = co_await liveDb().from(QStringLiteral("staff_shifts"))
                                  .select(QStringLiteral("user_id"))
                                  .eq(QStringLiteral("store_id"), s(storeId))
                                  .is(QStringLiteral("clock_out"), nullptr)
                                  .execute();
        // A set, because only presence matters: two open rows of one user count once.
        QSet<QString> onShift;
        for (const Json &r : openRows) onShift.insert(jsonText(r, "user_id"));

        QList<StaffMember> out;
        for (const Json &m : members) {
            const auto account = m.find("user_accounts");
            // A membership whose account did not come along has no name or phone to show and is
            // left out, so the list can be shorter than the member rows.
            if (account == m.end() || !account->is_object()) continue;
            const RowReader row(m, "store_members");
            const RowReader acc(*account, "user_accounts");
            StaffMember member;
            // The account's id comes first and the membership's user_id is the fallback. The
            // profile and shift lookups below use this id, so it has to be set before them.
            member.id = acc.optionalText("id").value_or(row.text("user_id", QString()));
            member.displayName = acc.text("display_name", QString());
            member.phone = acc.text("phone", QString());
            member.role = row.text("role", QStringLiteral("cashier"));
            member.isOwner = row.boolean("is_owner", false);
            member.shiftConfigId = row.optionalText("shift_config_id");
            // A member without a profile row stays in the list, with the pay fields and job
            // description left at the defaults of StaffMember.
            if (profiles.contains(member.id)) {
                const Json profile = profiles.value(member.id);  // RowReader keeps a reference to the row
                const RowReader p(profile, "staff_profiles");
                member.hourlyRate = p.number("hourly_rate");
                member.baseSalary = p.number("base_salary");
                member.jobDesc = p.text("job_desc", QString());
                member.startDate = p.optionalText("start_date");
            }
            member.isOnShift = onShift.contains(member.id);
            out.append(member);
        }
        co_return out;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService] getStaffList error: " + platform::errorText(e);
        throw;
    }
}

// Leaves the whole addition to one server function and turns its errors into
// AddStaffResult::failed with a text for the user, so callers check the result rather than catch.
// The job description is filled only when `role` is one of the canonical keys.
QCoro::Task<AddStaffResult> StaffService::addStaffByPhone(QString requestId, QString phone, QString role,
                                                          QString storeId) {
    BackendClient *db = _db();
    if (!db) co_return AddStaffResult::failed(SupabaseService::kNoServerMessage);
    // The start date comes from now(), so a clock set for tests applies here too. The date is sent
    // in ISO form, year first.
    const Json args = {{"p_request_id", s(requestId)},
                       {"p_store_id", s(storeId)},
                       {"p_phone", s(_normalizeStaffPhone(phone))},
                       {"p_role", s(role)},
                       {"p_job_desc", s(_defaultJobDesc(role))},
                       {"p_start_date", s(now().date().toString(Qt::ISODate))}};
    try {
        const Json added = co_await db->rpc(QStringLiteral("add_store_member_by_phone"), args).execute();
        // The server answers with the member's display name; if it is absent the addition still
        // counts as a success, with an empty name.
        co_return AddStaffResult::ok(jsonText(added, "display_name"));
    } catch (const BackendError &e) {
        qInfo().noquote() << "[StaffService] addStaff PostgrestException: " + e.message() + " | code: " + e.code() +
                                 " | details: " + e.detailsText();
        // The message quotes the number as the user typed it, not the normalized form that was
        // sent.
        if (e.code() == QLatin1String("PT404"))
            co_return AddStaffResult::failed(QStringLiteral("Không tìm thấy tài khoản với số ") + phone +
                                             QStringLiteral(".\nNhân viên cần tự đăng ký tài khoản trước."));
        // The form's own refusals (already a member, an owner's role) read as they are.
        if (e.code() == QLatin1String("PT409") || e.code() == QLatin1String("22023"))
            co_return AddStaffResult::failed(e.message());
        co_return AddStaffResult::failed(QStringLiteral("Lỗi: ") + e.message());
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService] addStaff error: " + platform::errorText(e);
        co_return AddStaffResult::failed(QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

// Deletes the membership, then logs, then broadcasts. The listening device reads its membership
// again before acting, so the row must be gone before the event goes out. Errors of the delete
// reach the caller.
QCoro::Task<> StaffService::removeStaff(QString byUserId, QString displayName, QString storeId, QString userId,
                                        BackendClient *client) {
    BackendClient *db = _db(client);
    if (!db) co_return;
    // select() makes a refused or missing row visible: row security filters silently otherwise.
    const Json removed = co_await db->from(QStringLiteral("store_members"))
                             .delete_()
                             .eq(QStringLiteral("store_id"), s(storeId))
                             .eq(QStringLiteral("user_id"), s(userId))
                             .select(QStringLiteral("id"))
                             .execute();
    // No returned row means nothing was deleted. Throwing here keeps a removal that did not happen
    // out of the log and off the other devices.
    if (!removed.is_array() || removed.empty())
        throw platform::AppError(QStringLiteral("Không xoá được nhân viên (không có quyền hoặc không còn trong quán)."));
    const Json detail = {{"name", s(displayName)}};
    // The log takes the caller's `client`, not `db`, so a null one is looked up again after the
    // wait.
    co_await _logPermChange(QStringLiteral("remove_staff"), byUserId, detail, storeId, userId, client);
    StaffSyncService::broadcastStaffRemoved(storeId, userId, client);
}

// Same order as removeStaff, for the same reason: a receiver compares the announced role with the
// stored one and ignores the event if they differ.
QCoro::Task<> StaffService::updateRole(QString byUserId, QString newRole, QString oldRole, QString storeId,
                                       QString userId, BackendClient *client) {
    BackendClient *db = _db(client);
    if (!db) co_return;
    // The check ignores case, so "Owner" is stopped too. It returns without throwing: the role
    // stays as it was and the caller sees a normal completion.
    if (newRole.toLower() == QLatin1String("owner")) {
        qInfo().noquote() << "[StaffService] updateRole blocked: cannot assign owner role";
        co_return;
    }
    const Json change = {{"role", s(newRole)}};
    const Json updated = co_await db->from(QStringLiteral("store_members"))
                             .update(change)
                             .eq(QStringLiteral("store_id"), s(storeId))
                             .eq(QStringLiteral("user_id"), s(userId))
                             .select(QStringLiteral("id"))
                             .execute();
    // An update that matches no row is not an error to the back end, so the empty result is the
    // only sign that nothing changed.
    if (!updated.is_array() || updated.empty())
        throw platform::AppError(QStringLiteral("Không đổi được vai trò (không có quyền hoặc nhân viên không còn trong quán)."));
    // The old role is what the caller passed in, not a value read from the database; it serves
    // only the log.
    const Json detail = {{"old", s(oldRole)}, {"new", s(newRole)}};
    co_await _logPermChange(QStringLiteral("role_change"), byUserId, detail, storeId, userId, client);
    StaffSyncService::broadcastRoleChanged(newRole, storeId, userId, client);
}

// Creates or overwrites the pay profile of one member in one store. It writes no log line and
// sends no broadcast, and errors go to the caller.
QCoro::Task<> StaffService::updateProfile(QString userId, QString storeId, QString jobDesc,
                                          std::optional<QString> startDate, double baseSalary, double hourlyRate) {
    BackendClient *db = _db();
    if (!db) co_return;
    Json row = {{"user_id", s(userId)},
                {"store_id", s(storeId)},
                {"hourly_rate", rows::number(hourlyRate)},
                {"base_salary", rows::number(baseSalary)},
                {"job_desc", s(jobDesc)}};
    // Without a date the column is left out of the row rather than sent as null, so an existing
    // start date is not overwritten.
    if (startDate) row["start_date"] = s(*startDate);
    platform::backend::UpsertOptions onProfile{.onConflict = QStringLiteral("user_id,store_id")};
    co_await db->from(QStringLiteral("staff_profiles")).upsert(row, onProfile).execute();
}

// Failures are printed and not passed on, because callers log after their change is saved: an
// exception here would report a completed change as failed and skip the broadcast that follows.
QCoro::Task<> StaffService::_logPermChange(QString action, QString byUser, Json detail, QString storeId,
                                           std::optional<QString> targetUser, BackendClient *client) {
    BackendClient *db = _db(client);
    if (!db) co_return;
    try {
        // A change to a whole role has no target user and stores null there. The detail is stored
        // as JSON text.
        const Json row = {{"store_id", s(storeId)},
                          {"by_user", s(byUser)},
                          {"target_user", targetUser ? Json(s(*targetUser)) : Json(nullptr)},
                          {"action", s(action)},
                          {"detail", detail.dump()}};
        co_await db->from(QStringLiteral("staff_perm_logs")).insert(row).execute();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService] log error: " + platform::errorText(e);
    }
}

} // namespace app
