// Operations checklists: data, rules and cells. The screens (tab 13) come with their own issue; until then the
// shell shows its labelled placeholder for the tab.
#include "core/modules/ModuleRegistry.h"

namespace app::ops {

void registerModule(ModuleRegistry &) {}

} // namespace app::ops
