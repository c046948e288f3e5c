/*
 * Turns the session into a set of action keys and answers questions about single keys from it.
 * userActionPermsProvider runs readUserActionPerms for the watched session, and both canDo forms
 * and watchCanDo judge the provider's value by the same test.
 */
#include "core/permissions/UserActionPerms.h"

#include "core/services/staff/StaffService.h"

#include <memory>
#include <optional>

namespace app {

// The session is taken by value, so the coroutine keeps its own copy across the co_await.
QCoro::Task<QSet<QString>> readUserActionPerms(std::optional<SessionData> session) {
    if (!session) co_return QSet<QString>{};  // signed out: nothing is allowed
    if (session->isOwner) {
        const QStringList all = allActionPermissionKeys();
        co_return QSet<QString>(all.begin(), all.end());
    }
    const QString store = session->storeId.value_or(QString());
    if (store.isEmpty() || session->role.isEmpty()) co_return QSet<QString>{};
    const QStringList keys = co_await StaffService::getActionPermissions(store, session->role);
    co_return QSet<QString>(keys.begin(), keys.end());
}

namespace PermissionRef {

// The state is tested before value() is touched. Loading refuses even if an earlier value is still
// held.
bool canDo(const platform::state::AsyncValue<QSet<QString>> &perms, const QString &key) {
    if (perms.isLoading() || perms.hasError() || !perms.hasValue()) return false;
    return perms.value().contains(key);
}

bool canDo(const QString &key) {
    return canDo(platform::state::ProviderContainer::instance().read(userActionPermsProvider), key);
}

void watchCanDo(QObject *context, const QString &key, std::function<void(bool)> onChange) {
    // Empty until the first answer, so that one is reported even when it is false. With loading,
    // loading, then a set containing the key, onChange gets false once and then true.
    auto last = std::make_shared<std::optional<bool>>();
    platform::state::ProviderContainer::instance().watch(
        context, userActionPermsProvider,
        [key, last, onChange = std::move(onChange)](const platform::state::AsyncValue<QSet<QString>> &perms) {
            const bool allowed = canDo(perms, key);
            if (*last == allowed) return;
            *last = allowed;
            onChange(allowed);
        });
}

} // namespace PermissionRef
const platform::state::FutureProvider<QSet<QString>> userActionPermsProvider(
    [](platform::state::Ref ref) { return readUserActionPerms(ref.watch(sessionProvider)); },
    {.name = "userActionPermsProvider"});

} // namespace app
