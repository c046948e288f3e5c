/*
 * Reads one setting through the repository, which finds the current store itself; the watched
 * store id is used only to rebuild the cell after a switch.
 */
#include "core/providers/RecoveryEmailProvider.h"

namespace app {

const platform::state::FutureProvider<std::optional<QString>> recoveryEmailProvider(
    [](platform::state::Ref ref) -> QCoro::Task<std::optional<QString>> {
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        co_return co_await repo->get(QStringLiteral("recovery_email"));
    },
    {.name = "recoveryEmailProvider", .autoDispose = true});

} // namespace app
