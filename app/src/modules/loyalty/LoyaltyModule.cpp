// Loyalty and the customer wallet: data, wallet rules and cells. The screen of tab 4 comes next; until then the
// shell shows its labelled placeholder for the tab.
#include "core/modules/ModuleRegistry.h"

namespace app::loyalty {

void registerModule(ModuleRegistry &) {}

} // namespace app::loyalty
