// Counter sales: the page of tab 1, and the voucher screen as the route "/discount_management" (the loyalty
// screen shows it as its voucher tab).
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/pos/screens/DiscountManagementScreen.h"
#include "modules/pos/screens/PosScreen.h"

namespace app::pos {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kPos, [] { return new PosScreen; });
    registry.addRoute(QStringLiteral("/discount_management"),
                      [](const platform::ui::RouteSettings &) { return new DiscountManagementScreen; });
}

} // namespace app::pos
