// Stock and purchasing, and the inventory screen (page 2 of the shell) from which every product and stock
// action starts.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/kho/screens/InventoryScreen.h"

namespace app::kho {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kInventory, [] { return new InventoryScreen; });
}

} // namespace app::kho
