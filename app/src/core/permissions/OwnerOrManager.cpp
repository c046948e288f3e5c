/*
 * Decides the rule from the owner flag or the canonical role; the flag is tested first, so an
 * owner's role text is not looked at.
 */
#include "core/permissions/OwnerOrManager.h"

#include "core/services/staff/StaffService.h"

namespace app {

bool isOwnerOrManager(bool isOwner, const QString &role) {
    return isOwner || StaffService::canonicalRole(role) == QLatin1String("manager");
}

bool isOwnerOrManager(const std::optional<SessionData> &session) {
    return session && isOwnerOrManager(session->isOwner, session->role);
}

} // namespace app
