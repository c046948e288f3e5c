/*
 * Reduces the watched session to its store id; no session and a session without a store both come
 * out as nullopt.
 */
#include "core/providers/CurrentStoreProvider.h"

namespace app {

const platform::state::Provider<std::optional<QString>> currentStoreIdProvider(
    [](platform::state::Ref ref) -> std::optional<QString> {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        if (!session) return std::nullopt;
        return session->storeId;
    },
    {.name = "currentStoreIdProvider"});

} // namespace app
