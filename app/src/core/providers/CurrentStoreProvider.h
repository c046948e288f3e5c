#pragma once
// The current store id of the session (none while signed out or without a store). Cells that hold a store's data
// watch it, so they are read again for the new store after a switch and never show the previous store's values.
#include "core/providers/SessionProvider.h"

namespace app {

extern const platform::state::Provider<std::optional<QString>> currentStoreIdProvider;

} // namespace app
