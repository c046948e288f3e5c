// Table service: its data (zones, tables, sessions, kitchen rounds) and cells; the floor page comes later.
#include "core/modules/ModuleRegistry.h"

namespace app::ban {

void registerModule(ModuleRegistry &registry) { Q_UNUSED(registry); }

} // namespace app::ban
