#pragma once
// Whether the app PIN is switched on for the store: "pin_enabled" is exactly "true" (missing or any other text:
// false). Read once per store and kept; the PIN screens and the settings screen's PIN switch invalidate it.
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

namespace app {

extern const platform::state::FutureProvider<bool> pinEnabledProvider;

} // namespace app
