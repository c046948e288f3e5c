#pragma once
// The current store's roles: empty without a session or store, otherwise StoreRoleService::getRoles of the
// session's store. Kept for the run; follows the session and reloads when invalidated (the role manager after
// every change, the staff screen). A failed read is the cell's error, never an empty list.
#include "core/models/StoreRole.h"
#include "core/providers/SessionProvider.h"
#include "core/services/staff/StoreRoleService.h"

namespace app {

inline const platform::state::FutureProvider<QList<StoreRole>> storeRolesProvider(
    [](platform::state::Ref ref) -> QCoro::Task<QList<StoreRole>> {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        if (!session || !session->storeId) co_return QList<StoreRole>{};
        co_return co_await StoreRoleService::getRoles(*session->storeId);
    },
    {.name = "storeRolesProvider"});

} // namespace app
