// Cash book: the page of tab 3.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/finance/screens/FinanceScreen.h"

namespace app::finance {

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kFinance, [] { return new FinanceScreen; });
}

} // namespace app::finance
