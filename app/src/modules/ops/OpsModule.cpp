// Operations checklists: the page of tab 13 and the dashboard tile's route.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/ops/screens/OpsScreen.h"

namespace app::ops {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kOps, [] { return new OpsScreen; });
    registry.addRoute(QStringLiteral("/tarq_ops"),
                      [](const platform::ui::RouteSettings &) -> QWidget * { return new OpsScreen(/*asPage=*/true); });
}

} // namespace app::ops
