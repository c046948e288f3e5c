// Stock and purchasing, and the inventory screen (page 2 of the shell) from which every product and stock
// action starts; the purchasing pages are also reachable by their routes.
#include "core/modules/ModuleRegistry.h"
#include "main/shell/NavTabs.h"
#include "modules/kho/screens/InventoryScreen.h"
#include "modules/kho/screens/PhieuNhapHangScreen.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/screens/SupplierListScreen.h"
#include "shared/widgets/PlaceholderScreen.h"

namespace app::kho {

using platform::ui::RouteSettings;

void registerModule(ModuleRegistry &registry) {
    registry.addPage(NavTabs::kInventory, [] { return new InventoryScreen; });
    registry.addRoute(QStringLiteral("/kho/phieu_nhap"), [](const RouteSettings &) -> QWidget * { return new PhieuNhapHangScreen; });
    registry.addRoute(QStringLiteral("/kho/po_detail"), [](const RouteSettings &s) -> QWidget * {
        if (const auto *po = std::any_cast<PurchaseOrderModel>(&s.arguments)) return new PoDetailScreen(*po);
        return new PlaceholderScreen(QStringLiteral("Chi tiết phiếu nhập"));
    });
    registry.addRoute(QStringLiteral("/kho/suppliers"), [](const RouteSettings &) -> QWidget * { return new SupplierListScreen; });
}

} // namespace app::kho
