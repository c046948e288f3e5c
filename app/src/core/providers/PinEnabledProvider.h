#pragma once
// Whether the app PIN is switched on for the store: "pin_enabled" is exactly "true" (missing or any other text:
// false). Read once per store and kept; the PIN screens and the settings screen's PIN switch invalidate it.
// Every answer is also kept on this device ("pin_enabled_<store>"), so a start can lock without the back end.
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

namespace app {

extern const platform::state::FutureProvider<bool> pinEnabledProvider;

// The last answer this device read for the store (false when it never read one).
QCoro::Task<bool> rememberedPinEnabled(QString storeId);

} // namespace app
