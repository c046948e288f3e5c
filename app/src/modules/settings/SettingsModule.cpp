// Settings: the settings page (tab 6), the activity log (tab 14) and the update check once the shell is on screen.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/settings/UpdateCheckerService.h"
#include "modules/settings/logs/LogViewerScreen.h"
#include "modules/settings/screens/SettingsScreen.h"

namespace app::settings {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kSettings, [] { return new SettingsScreen; });
    registry.addPage(NavTabs::kActivityLog, [] { return new logs::LogViewerScreen; });
    registry.addShellTask([](QPointer<QWidget> shell) { UpdateCheckerService::checkForUpdate(shell); });
}

} // namespace app::settings
