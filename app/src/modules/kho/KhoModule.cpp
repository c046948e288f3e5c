// Stock and purchasing: data, cells and the quick-receive sheet. Its pages are opened by the inventory screen;
// the module has no shell tab of its own.
#include "core/modules/ModuleRegistry.h"

namespace app::kho {

void registerModule(ModuleRegistry &) {}

} // namespace app::kho
