#pragma once
// The store's recovery e-mail for the app PIN ("recovery_email"; none when unset). Read while something shows
// it and again when the store changes; every save of the address (the prompt after setting a PIN, the settings
// tile) invalidates it, so a tile on screen shows the new address at once.
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

#include <optional>

namespace app {

extern const platform::state::FutureProvider<std::optional<QString>> recoveryEmailProvider;

} // namespace app
