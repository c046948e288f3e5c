#include "core/providers/PinEnabledProvider.h"

namespace app {

const platform::state::FutureProvider<bool> pinEnabledProvider(
    [](platform::state::Ref ref) -> QCoro::Task<bool> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        const std::optional<QString> value = co_await repo->get(QStringLiteral("pin_enabled"));
        co_return value && *value == QLatin1String("true");
    },
    {.name = "pinEnabledProvider"});

} // namespace app
