// Loyalty and the customer wallet: the page of tab 4.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/loyalty/screens/LoyaltyScreen.h"

namespace app::loyalty {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kLoyalty, [] { return new LoyaltyScreen; });
}

} // namespace app::loyalty
