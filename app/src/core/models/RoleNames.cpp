/*
 * Translates role words for display and matches a member's role text to one of a store's own
 * roles. Matching runs from strict to loose and stops at the first hit, so the order of the steps
 * decides which role wins.
 */
#include "core/models/RoleNames.h"

#include "core/utils/NameText.h"

namespace app {

QString roleDisplayName(const QString &role) {
    if (role == QLatin1String("owner")) return QStringLiteral("Chủ quán");
    if (role == QLatin1String("manager")) return QStringLiteral("Quản lý");
    if (role == QLatin1String("cashier")) return QStringLiteral("Thu ngân");
    if (role == QLatin1String("waiter")) return QStringLiteral("Phục vụ");
    if (role == QLatin1String("kitchen")) return QStringLiteral("Bếp");
    if (role == QLatin1String("stock")) return QStringLiteral("Kho");
    return role;
}

namespace {
std::optional<int> loosely(const QString &name, const QStringList &names) {
    const QString wanted = nameKey(name).trimmed().toLower();
    // A blank name must not match a store role whose name is blank too.
    if (wanted.isEmpty()) return std::nullopt;
    for (int i = 0; i < names.size(); ++i)
        if (nameKey(names.at(i)).trimmed().toLower() == wanted) return i;
    return std::nullopt;
}
} // namespace

std::optional<int> storeRoleIndexFor(const QString &role, const QStringList &storeRoleNames) {
    if (role.isEmpty()) return std::nullopt;
    if (const qsizetype exact = indexOfName(storeRoleNames, role); exact >= 0) return int(exact);
    if (const auto found = loosely(role, storeRoleNames)) return found;
    // Only the default role goes on to the Vietnamese names; "cashier" with no role of that name
    // gives none, even if the store has "Thu ngân".
    if (role != kDefaultMemberRole) return std::nullopt;
    if (const auto found = loosely(roleDisplayName(role), storeRoleNames)) return found;
    return loosely(kGeneralStaffRoleName, storeRoleNames);
}

} // namespace app
