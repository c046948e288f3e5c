// Receipt and kitchen printing: the hub on the route "/bill_printer" (the dashboard's module route), and the
// printer configuration read as soon as the shell is up, so a device with the print-server switch on prints the
// store's tickets and orders from its start, without waiting for a print or the printer settings; what its print
// server fails to print shows over the shell, its sheets and its dialogs, until the session or the store changes.
#include "core/modules/ModuleRegistry.h"
#include "modules/bill_printer/PrintFailure.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"

#include "platform/state/ProviderContainer.h"

namespace app::bill_printer {

void registerModule(ModuleRegistry &registry) {
    registry.addRoute(QStringLiteral("/bill_printer"),
                      [](const platform::ui::RouteSettings &) { return new BillPrinterHub; });
    registry.addStartTask([](QPointer<QWidget> shell) {
        auto &container = platform::state::ProviderContainer::instance();
        container.read(printerSettingsProvider);
        // A job the print server could not print shows over the shell, as a print of the device's own does, in a
        // window of its own: above an open sheet or dialog, and not replaced by their messages. It is about the
        // store: it goes at sign-out or a store switch.
        if (shell)
            container.listen(shell.data(), printServerFailureProvider, [shell](const PrintServerFailure &failure) {
                if (shell) showPrintFailure(shell, failure.text);
            });
    });
}

} // namespace app::bill_printer
