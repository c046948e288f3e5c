// Recipes and production: data, rules, cells and the hub (page 11 of the shell, "Kho CN").
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProScreen.h"

namespace app::kho_chuyen_nghiep {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kRecipes, [] { return new KhoProScreen; });
}

} // namespace app::kho_chuyen_nghiep
