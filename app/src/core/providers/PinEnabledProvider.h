#pragma once
// Whether the app PIN is switched on for the store: "pin_enabled" is exactly "true" (missing or any other text:
// false). Read once per store and kept; the PIN screens and the settings screen's PIN switch invalidate it.
#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"

namespace app {

inline const platform::state::FutureProvider<bool> pinEnabledProvider(
    [](platform::state::Ref ref) -> QCoro::Task<bool> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        const std::optional<QString> value = co_await repo->get(QStringLiteral("pin_enabled"));
        co_return value && *value == QLatin1String("true");
    },
    {.name = "pinEnabledProvider"});

} // namespace app
