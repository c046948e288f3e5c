// Settings: the update check once the shell is on screen.
#include "core/modules/ModuleRegistry.h"
#include "modules/settings/UpdateCheckerService.h"

namespace app::settings {

void registerModule(ModuleRegistry &registry) {
    registry.addShellTask([](QPointer<QWidget> shell) { UpdateCheckerService::checkForUpdate(shell); });
}

} // namespace app::settings
