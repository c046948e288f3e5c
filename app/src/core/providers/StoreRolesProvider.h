#pragma once
// The current store's roles: empty without a session or store, otherwise StoreRoleService::getRoles of the
// session's store. Kept for the run; follows the session and permsVersionProvider (a role changed on another
// device) and reloads when invalidated (the role manager after every change, the staff screen). A failed read is
// the cell's error, never an empty list.
#include "core/models/StoreRole.h"
#include "core/providers/SessionProvider.h"
#include "core/services/staff/StoreRoleService.h"

namespace app {

extern const platform::state::FutureProvider<QList<StoreRole>> storeRolesProvider;

} // namespace app
