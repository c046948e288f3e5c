// The home dashboard: the page of tab 0.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/dashboard/screens/DashboardScreen.h"

namespace app::dashboard {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kDashboard, [] { return new DashboardScreen; });
}

} // namespace app::dashboard
