/*
 * Reads and writes a store's roles as rows of `store_roles`, one coroutine per operation over the
 * back-end client that StaffService hands out. Without a client the calls end quietly: an empty
 * list, no role, or nothing written. Members refer to a role by its name in `store_members`, so
 * deleting one first moves its members to another role. Creating one also starts a separate write
 * of default action permissions under the new role's name. Updates and deletes ask for the touched
 * ids back, and an empty answer becomes an AppError.
 */
#include "core/services/staff/StoreRoleService.h"
#include "core/services/staff/StaffCalls.h"

#include "core/services/staff/StaffService.h"
#include "core/utils/NameText.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

using namespace staffcalls;

using platform::backend::BackendClient;
using platform::backend::BackendError;

namespace {

// Takes its strings by value because createRole does not await it, so it may still be running
// after that call's own variables are gone. Every exception ends here: no caller is waiting to
// receive one, and the role exists whether or not its permissions were stored.
QCoro::Task<> storeGuessedPerms(QString name, QString storeId) {
    try {
        co_await StaffService::setActionPermissions(StaffService::guessDefaultPermsForRole(name), name, storeId);
    } catch (...) {
    }
}

} // namespace

QCoro::Task<QList<StoreRole>> StoreRoleService::getRoles(QString storeId) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return {};
    try {
        // The store goes with this request only: the client's default header stays the session's.
        const QByteArray store = storeId.toUtf8();
        const platform::backend::OrderOptions ascending{.ascending = true};
        // Lowest `sort_order` first, then oldest; `id` settles ties so that the order is the same
        // on every read. deleteRole picks its replacement by the same three keys, so change both
        // together.
        const Json rows = co_await db->from(QStringLiteral("store_roles"))
                              .select()
                              .eq(QStringLiteral("store_id"), s(storeId))
                              .order(QStringLiteral("sort_order"), ascending)
                              .order(QStringLiteral("created_at"), ascending)
                              .order(QStringLiteral("id"), ascending)
                              .header("x-store-id", store)
                              .execute();
        QList<StoreRole> out;
        for (const Json &row : rows) out.append(StoreRole::fromMap(row));
        co_return out;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StoreRoleService] getRoles error: " + platform::errorText(e);
        throw;
    }
}

QCoro::Task<std::optional<StoreRole>> StoreRoleService::createRole(QString color, QString icon, QStringList modules,
                                                                   QString name, QString storeId) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return std::nullopt;
    const Json row = {{"store_id", s(storeId)},
                      {"name", s(name.trimmed())},
                      {"icon", s(icon)},
                      {"color", s(color)},
                      {"modules", s(modulesJsonText(modules))}};
    Json stored;
    try {
        stored = co_await db->from(QStringLiteral("store_roles")).insert(row).select().single().execute();
    } catch (const BackendError &e) {
        // 23505 is PostgreSQL's unique-violation code. Only that one becomes the name-taken
        // message; other back-end errors go on unchanged.
        if (e.code() == QLatin1String("23505"))
            throw platform::AppError(QStringLiteral("Tên vai trò \"") + name + QStringLiteral("\" đã tồn tại"));
        throw;
    }
    const StoreRole role = StoreRole::fromMap(stored);
    // Uses the name from the stored row, not the argument: " Bar " is inserted as "Bar", and the
    // permissions must be filed under that. Not awaited, so the new role is returned without
    // waiting for this write.
    storeGuessedPerms(role.name, storeId);
    co_return role;
}

QCoro::Task<> StoreRoleService::updateRole(QStringList modules, QString roleId, std::optional<QString> name,
                                           std::optional<QString> icon, std::optional<QString> color) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return;
    // The modules are replaced on every call, while an absent optional leaves its column as it is.
    // With name " Bar " and no icon or colour, only modules and name "Bar" are sent.
    Json change = {{"modules", s(modulesJsonText(modules))}};
    if (name) change["name"] = s(name->trimmed());
    if (icon) change["icon"] = s(*icon);
    if (color) change["color"] = s(*color);
    const Json updated = co_await db->from(QStringLiteral("store_roles"))
                             .update(change)
                             .eq(QStringLiteral("id"), s(roleId))
                             .select(QStringLiteral("id"))
                             .execute();
    // An update that matches no row is not an error to the back end, so the empty list of ids is
    // the only sign that nothing was saved.
    if (!updated.is_array() || updated.empty())
        throw platform::AppError(QStringLiteral("Không lưu được vai trò (không có quyền hoặc vai trò đã bị xoá)."));
}

QCoro::Task<> StoreRoleService::deleteRole(QString roleId, QString roleName, QString storeId) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return;
    // The replacement is the first role of the list the screens show.
    const platform::backend::OrderOptions ascending{.ascending = true};
    const Json other = co_await db->from(QStringLiteral("store_roles"))
                           .select(QStringLiteral("name"))
                           .eq(QStringLiteral("store_id"), s(storeId))
                           .neq(QStringLiteral("id"), s(roleId))
                           .order(QStringLiteral("sort_order"), ascending)
                           .order(QStringLiteral("created_at"), ascending)
                           .order(QStringLiteral("id"), ascending)
                           .limit(1)
                           .execute();
    QString replacement = QStringLiteral("member");
    // The checks run in this order because front() needs a non-empty array. A missing or non-text
    // name keeps "member".
    if (other.is_array() && !other.empty() && other.front().value("name", Json()).is_string())
        replacement = QString::fromStdString(other.front()["name"].get<std::string>());
    const Json move = {{"role", s(replacement)}};
    // The members of the role, however the accents of their role text were typed.
    Json roleForms = Json::array();
    for (const QString &form : storedNameForms(roleName)) roleForms.push_back(s(form));
    // Runs before the delete, so a failure here throws while the role still exists. Rows marked
    // `is_owner` keep their role text even when it matches.
    co_await db->from(QStringLiteral("store_members"))
        .update(move)
        .eq(QStringLiteral("store_id"), s(storeId))
        .in(QStringLiteral("role"), roleForms)
        .eq(QStringLiteral("is_owner"), false)
        .execute();
    const Json removed = co_await db->from(QStringLiteral("store_roles"))
                             .delete_()
                             .eq(QStringLiteral("id"), s(roleId))
                             .select(QStringLiteral("id"))
                             .execute();
    if (!removed.is_array() || removed.empty())
        throw platform::AppError(QStringLiteral("Không xoá được vai trò (không có quyền hoặc vai trò đã bị xoá)."));
}

} // namespace app
