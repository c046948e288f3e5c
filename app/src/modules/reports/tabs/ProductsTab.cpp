#include "modules/reports/tabs/ProductsTab.h"

#include "shared/widgets/PlaceholderScreen.h"

namespace app {

QWidget *makeProductsTab(QWidget *parent) {
    auto *page = new PlaceholderScreen(QStringLiteral("Sản phẩm"), parent);
    page->setObjectName(QStringLiteral("reportProductsStandIn"));
    return page;
}

} // namespace app
