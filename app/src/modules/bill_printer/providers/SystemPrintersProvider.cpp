/*
 * Asks the platform for its printer list through a future provider, which holds the result for its
 * readers.
 */
#include "modules/bill_printer/providers/SystemPrintersProvider.h"

namespace app::bill_printer {

const platform::state::FutureProvider<QList<platform::PrinterInfo>>
    systemPrintersProvider([](platform::state::Ref) { return platform::Printing::listPrinters(); },
                           {.name = "systemPrintersProvider"});

} // namespace app::bill_printer
