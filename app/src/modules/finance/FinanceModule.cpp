// Cash book: the page of tab 3.
#include "core/modules/ModuleRegistry.h"

namespace app::finance {

void registerModule(ModuleRegistry &) {}

} // namespace app::finance
