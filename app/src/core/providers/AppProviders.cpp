/*
 * Defines one cell per repository, each building its object with make_shared. The builders ignore
 * their Ref and watch nothing, so a change of session or store does not replace a repository
 * through these cells.
 */
#include "core/providers/AppProviders.h"

namespace app {

const platform::state::Provider<std::shared_ptr<AppSettingsRepository>>
    settingsRepositoryProvider([](platform::state::Ref) { return std::make_shared<AppSettingsRepository>(); },
                               {.name = "settingsRepositoryProvider"});

const platform::state::Provider<std::shared_ptr<CoreProductRepository>>
    productRepositoryProvider([](platform::state::Ref) { return std::make_shared<CoreProductRepository>(); },
                              {.name = "productRepositoryProvider"});

const platform::state::Provider<std::shared_ptr<CoreCustomerRepository>>
    customerRepositoryProvider([](platform::state::Ref) { return std::make_shared<CoreCustomerRepository>(); },
                               {.name = "customerRepositoryProvider"});

const platform::state::Provider<std::shared_ptr<ModuleRepository>>
    moduleRepositoryProvider([](platform::state::Ref) { return std::make_shared<ModuleRepository>(); },
                             {.name = "moduleRepositoryProvider"});

// No store is fixed here: kitchenTicketsProvider passes the current store id to
// watchActiveTickets, so one repository serves one store after another and keeps its cache across
// the switch.
const platform::state::Provider<std::shared_ptr<KitchenRepository>>
    kitchenRepositoryProvider([](platform::state::Ref) { return std::make_shared<KitchenRepository>(); },
                              {.name = "kitchenRepositoryProvider"});

} // namespace app
