#pragma once
// The current store id of the session (none while signed out or without a store). Cells that hold a store's data
// watch it, so they are read again for the new store after a switch and never show the previous store's values.
#include "core/providers/SessionProvider.h"

namespace app {

inline const platform::state::Provider<std::optional<QString>> currentStoreIdProvider(
    [](platform::state::Ref ref) -> std::optional<QString> {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        if (!session) return std::nullopt;
        return session->storeId;
    },
    {.name = "currentStoreIdProvider"});

} // namespace app
