#pragma once
// The signed-in member's action permission keys. The owner flag: all ten, without a read. A store and a role:
// the role's keys (StaffService::getActionPermissions). Otherwise (also without a session) none. Recomputed on every session change and
// when invalidated (the staff screen does so when permissions change).
//
// Fail closed: while the set loads, after a failed read and without a store or role, canDo answers false.
#include "core/providers/SessionProvider.h"
#include "platform/state/State.h"

#include <QSet>
#include <QString>

namespace app {

QCoro::Task<QSet<QString>> readUserActionPerms(std::optional<SessionData> session);

extern const platform::state::FutureProvider<QSet<QString>> userActionPermsProvider;

namespace PermissionRef {
// Whether the member may do `key` now: false while loading or after a failed read.
bool canDo(const platform::state::AsyncValue<QSet<QString>> &perms, const QString &key);
bool canDo(const QString &key);
} // namespace PermissionRef

} // namespace app
