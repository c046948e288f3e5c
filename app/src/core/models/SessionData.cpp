/*
 * Rebuilds the signed-in session from the stored preferences, only reading them. The user id alone
 * decides whether there is a session; an id stored as empty text still counts as one. Store fields
 * stay optional, so a member without a store can be told from one whose store name is empty.
 */
#include "core/models/SessionData.h"

#include "platform/facades/Prefs.h"

namespace app {

std::optional<SessionData> storedSession(const platform::Prefs &prefs) {
    const std::optional<QString> userId = prefs.getString(QStringLiteral("auth_user_id"));
    if (!userId) return std::nullopt;
    SessionData s;
    s.userId = *userId;
    s.phone = prefs.getString(QStringLiteral("auth_user_phone")).value_or(QString());
    s.userName = prefs.getString(QStringLiteral("auth_user_name")).value_or(QString());
    s.storeId = prefs.getString(QStringLiteral("auth_store_id"));
    s.storeName = prefs.getString(QStringLiteral("auth_store_name"));
    s.storeCode = prefs.getString(QStringLiteral("auth_store_code"));
    s.role = prefs.getString(QStringLiteral("auth_role")).value_or(QString());
    s.isOwner = prefs.getBool(QStringLiteral("auth_is_owner")).value_or(false);
    return s;
}

} // namespace app
