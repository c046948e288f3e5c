// Staff management: the page of tab 9.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/staff/NhanVienScreen.h"

namespace app::staff {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kStaff, [] { return new NhanVienScreen; });
}

} // namespace app::staff
