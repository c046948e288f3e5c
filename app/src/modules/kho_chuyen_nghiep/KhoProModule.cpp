// Recipes and production: data, rules and cells. The hub's screens (tab 11) come with their own issues; until
// then the shell shows its labelled placeholder for the tab.
#include "core/modules/ModuleRegistry.h"

namespace app::kho_chuyen_nghiep {

void registerModule(ModuleRegistry &) {}

} // namespace app::kho_chuyen_nghiep
