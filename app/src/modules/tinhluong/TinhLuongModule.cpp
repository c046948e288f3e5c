// Payroll: the page of tab 12.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/tinhluong/TinhLuongRouteScreen.h"

namespace app::tinhluong {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kPayroll, [] { return new TinhLuongRouteScreen; });
}

} // namespace app::tinhluong
