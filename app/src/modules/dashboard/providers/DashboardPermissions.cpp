/*
 * Loads a role's module keys for one store through StaffService and caches the result per key in a
 * provider family.
 */
#include "modules/dashboard/providers/DashboardPermissions.h"

#include "core/providers/PermsVersionProvider.h"
#include "core/services/staff/StaffService.h"

namespace app::dashboard {

using platform::state::FutureProvider;
using platform::state::Ref;

namespace {

// The key is taken by value so that it lives in the coroutine's frame; a reference could dangle
// after the first suspension.
QCoro::Task<QStringList> readModulePermissions(StoreRoleKey key) {
    co_return co_await StaffService::getModulePermissions(key.storeId, key.role);
}

} // namespace

const platform::state::Family<StoreRoleKey, FutureProvider<QStringList>> _staffPermsProvider =
    FutureProvider<QStringList>::family<StoreRoleKey>(
        [](Ref ref, StoreRoleKey key) {
            // The value is not used; watching it only registers the dependency.
            ref.watch(permsVersionProvider);
            return readModulePermissions(key);
        },
        {.name = "_staffPermsProvider"});

} // namespace app::dashboard
