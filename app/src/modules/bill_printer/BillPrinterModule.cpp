// Receipt and kitchen printing: the hub on the route "/bill_printer" (the dashboard's module route).
#include "core/modules/ModuleRegistry.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"

namespace app::bill_printer {

void registerModule(ModuleRegistry &registry) {
    registry.addRoute(QStringLiteral("/bill_printer"),
                      [](const platform::ui::RouteSettings &) { return new BillPrinterHub; });
}

} // namespace app::bill_printer
