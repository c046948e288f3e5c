// Reports: the page of tab 5.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/reports/screens/ReportScreen.h"

namespace app::reports {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kReports, [] { return new ReportScreen; });
}

} // namespace app::reports
