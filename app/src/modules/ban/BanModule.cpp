// Table service: its data (zones, tables, sessions, kitchen rounds), its cells and the floor page (tab 7).
// Kitchen rounds print on the printing module's station printers.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/ban/kitchen_send/StationKitchenRoundPrinter.h"
#include "modules/ban/screens/floor/BanScreen.h"

namespace app::ban {

void registerModule(ModuleRegistry &registry) {
    KitchenRoundPrinter::install(std::make_shared<StationKitchenRoundPrinter>());
    registry.addPage(NavTabs::kTables, [] { return new BanScreen; });
}

} // namespace app::ban
