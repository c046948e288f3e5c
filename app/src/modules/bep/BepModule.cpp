// Kitchen display: the page of tab 8.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/bep/screens/KitchenScreen.h"

namespace app::bep {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kKitchen, [] { return new KitchenScreen; });
}

} // namespace app::bep
