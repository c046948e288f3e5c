// Time clock: the page of tab 10.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/chamcong/ChamCongScreen.h"

namespace app::chamcong {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kTimeClock, [] { return new ChamCongScreen; });
}

} // namespace app::chamcong
