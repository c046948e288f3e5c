#include "core/providers/StoreRolesProvider.h"

#include "core/providers/PermsVersionProvider.h"

namespace app {

namespace {
// The store the cell's last run read, one per container.
const platform::state::Provider<std::shared_ptr<std::optional<QString>>> lastRolesStore(
    [](platform::state::Ref) { return std::make_shared<std::optional<QString>>(); }, {.name = "lastRolesStore"});
} // namespace

const platform::state::FutureProvider<QList<StoreRole>> storeRolesProvider(
    [](platform::state::Ref ref) -> QCoro::Task<QList<StoreRole>> {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        ref.watch(permsVersionProvider);
        const std::optional<QString> store = session ? session->storeId : std::nullopt;
        const std::shared_ptr<std::optional<QString>> last = ref.read(lastRolesStore);
        // A read for the same store keeps the roles on view; another store's are never shown.
        if (*last != store) ref.dropPreviousValue();
        *last = store;
        if (!store) co_return QList<StoreRole>{};
        co_return co_await StoreRoleService::getRoles(*store);
    },
    {.name = "storeRolesProvider", .keepPreviousWhileLoading = true});

} // namespace app
