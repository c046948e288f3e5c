// Counter sales: the page of tab 1 and the voucher screen (also the loyalty screen's voucher tab).
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"

namespace app::pos {

void registerModule(ModuleRegistry &) {}

} // namespace app::pos
