// Table service: its data (zones, tables, sessions, kitchen rounds) and cells; the floor page comes later.
// Kitchen rounds print on the printing module's station printers.
#include "core/modules/ModuleRegistry.h"
#include "modules/ban/kitchen_send/StationKitchenRoundPrinter.h"

namespace app::ban {

void registerModule(ModuleRegistry &registry) {
    Q_UNUSED(registry);
    KitchenRoundPrinter::install(std::make_shared<StationKitchenRoundPrinter>());
}

} // namespace app::ban
