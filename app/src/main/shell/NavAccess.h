#pragma once
// Which tabs a member may open: from the session's role and owner flag and the store's roles.
#include "core/models/SessionData.h"
#include "core/models/StoreRole.h"

#include <QList>
#include <QSet>
#include <optional>

namespace app::NavTabs {

// Owner flag, or canonical role "owner"/"manager": every tab. Otherwise {0, 6} plus the tabs of the store role
// named exactly like the raw role (and 13), or the canonical role's fallback set. Prints "[NavTabs]" lines.
QSet<int> navBarTabsForRole(const std::optional<QString> &role, const QList<StoreRole> &storeRoles, bool isOwner);
// What the shell allows: navBarTabsForRole (role and owner flag of the session, none without one) plus 13, and
// the time clock (10) whenever the clock-in gate applies to the session.
QSet<int> allowedTabs(const std::optional<SessionData> &session, const QList<StoreRole> &storeRoles);

} // namespace app::NavTabs
