#pragma once
// Who counts as the store's owner or manager, the back end's own rule (private.owner_or_manager): the
// membership's owner flag, or a role that maps to "manager" (StaffService::canonicalRole). A role text that maps
// to "owner" without the flag (say "Chủ bếp") does not count; such a member asks for a manager's PIN.
#include "core/models/SessionData.h"

#include <QString>
#include <optional>

namespace app {

bool isOwnerOrManager(bool isOwner, const QString &role);
// False without a session.
bool isOwnerOrManager(const std::optional<SessionData> &session);

} // namespace app
