/*
 * Registers both watches before the early return, so an empty answer given while signed out is
 * also replaced once the session or the permission counter changes.
 */
#include "core/providers/StoreRolesProvider.h"

#include "core/providers/PermsVersionProvider.h"

namespace app {

const platform::state::FutureProvider<QList<StoreRole>> storeRolesProvider(
    [](platform::state::Ref ref) -> QCoro::Task<QList<StoreRole>> {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        ref.watch(permsVersionProvider);
        if (!session || !session->storeId) co_return QList<StoreRole>{};
        co_return co_await StoreRoleService::getRoles(*session->storeId);
    },
    {.name = "storeRolesProvider"});

} // namespace app
