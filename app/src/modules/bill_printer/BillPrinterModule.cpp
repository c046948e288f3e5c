// Receipt and kitchen printing: no page or route of its own yet.
#include "core/modules/ModuleRegistry.h"

namespace app::bill_printer {

void registerModule(ModuleRegistry &) {}

} // namespace app::bill_printer
