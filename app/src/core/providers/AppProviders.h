#pragma once
// Cells that hand out the shared repositories (created on first read, kept for the run). Repositories of modules
// that are not built yet get their cells with those modules.
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/CoreCustomerRepository.h"
#include "core/repositories/CoreProductRepository.h"
#include "core/repositories/ModuleRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

inline const platform::state::Provider<std::shared_ptr<AppSettingsRepository>> settingsRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<AppSettingsRepository>(); },
    {.name = "settingsRepositoryProvider"});

inline const platform::state::Provider<std::shared_ptr<CoreProductRepository>> productRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<CoreProductRepository>(); },
    {.name = "productRepositoryProvider"});

inline const platform::state::Provider<std::shared_ptr<CoreCustomerRepository>> customerRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<CoreCustomerRepository>(); },
    {.name = "customerRepositoryProvider"});

inline const platform::state::Provider<std::shared_ptr<ModuleRepository>> moduleRepositoryProvider(
    [](platform::state::Ref) { return std::make_shared<ModuleRepository>(); },
    {.name = "moduleRepositoryProvider"});

} // namespace app
