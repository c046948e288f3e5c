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
#include <functional>

namespace app {

QCoro::Task<QSet<QString>> readUserActionPerms(std::optional<SessionData> session);

extern const platform::state::FutureProvider<QSet<QString>> userActionPermsProvider;

namespace PermissionRef {
// Whether the member may do `key` now: false while loading or after a failed read. A one-off answer: a screen
// that asks while the keys load keeps "no"; screens use watchCanDo.
bool canDo(const platform::state::AsyncValue<QSet<QString>> &perms, const QString &key);
bool canDo(const QString &key);
// The watching form: `onChange` gets the answer now and again whenever it changes (the keys arrive, a role or
// store switch, an invalidation), for as long as `context` lives.
//   PermissionRef::watchCanDo(this, "kho.edit_quantity", [this](bool allowed) { m_edit->setEnabled(allowed); });
void watchCanDo(QObject *context, const QString &key, std::function<void(bool)> onChange);
} // namespace PermissionRef

} // namespace app
