#pragma once
// Which tabs a member may open: from the session's role and owner flag and the store's roles.
#include "core/models/StoreRole.h"

#include <QList>
#include <QSet>
#include <optional>

namespace app::NavTabs {

// Owner flag, or canonical role "owner"/"manager": every tab. Otherwise {0, 6} plus the tabs of the store role
// named exactly like the raw role (and 13), or the canonical role's fallback set. Prints "[NavTabs]" lines.
QSet<int> navBarTabsForRole(const std::optional<QString> &role, const QList<StoreRole> &storeRoles, bool isOwner);
// What the shell allows: navBarTabsForRole plus 13.
QSet<int> allowedTabs(const std::optional<QString> &role, const QList<StoreRole> &storeRoles, bool isOwner);

} // namespace app::NavTabs
