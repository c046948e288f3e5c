#pragma once
// Cells that hand out the shared repositories (created on first read, kept for the run).
#include "core/repositories/AppSettingsRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

inline const platform::state::Provider<std::shared_ptr<AppSettingsRepository>> settingsRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<AppSettingsRepository>(); },
    {.name = "settingsRepositoryProvider"});

} // namespace app
