// Receipt and kitchen printing: the hub on the route "/bill_printer" (the dashboard's module route), and the
// printer configuration read as soon as the shell is up, so a device with the print-server switch on prints the
// store's tickets and orders from its start, without waiting for a print or the printer settings.
#include "core/modules/ModuleRegistry.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"

#include "platform/state/ProviderContainer.h"

namespace app::bill_printer {

void registerModule(ModuleRegistry &registry) {
    registry.addRoute(QStringLiteral("/bill_printer"),
                      [](const platform::ui::RouteSettings &) { return new BillPrinterHub; });
    registry.addStartTask(
        [](QPointer<QWidget>) { platform::state::ProviderContainer::instance().read(printerSettingsProvider); });
}

} // namespace app::bill_printer
