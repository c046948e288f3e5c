#pragma once
// Cells that hand out the shared repositories (created on first read, kept for the run). Repositories of modules
// that are not built yet get their cells with those modules.
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/CoreCustomerRepository.h"
#include "core/repositories/CoreProductRepository.h"
#include "core/repositories/KitchenRepository.h"
#include "core/repositories/ModuleRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

extern const platform::state::Provider<std::shared_ptr<AppSettingsRepository>> settingsRepositoryProvider;

extern const platform::state::Provider<std::shared_ptr<CoreProductRepository>> productRepositoryProvider;

extern const platform::state::Provider<std::shared_ptr<CoreCustomerRepository>> customerRepositoryProvider;

extern const platform::state::Provider<std::shared_ptr<ModuleRepository>> moduleRepositoryProvider;

// The one kitchen repository of the run (its item cache lives as long as it).
extern const platform::state::Provider<std::shared_ptr<KitchenRepository>> kitchenRepositoryProvider;

} // namespace app
