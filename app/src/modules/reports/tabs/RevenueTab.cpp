#include "modules/reports/tabs/RevenueTab.h"

#include "shared/widgets/PlaceholderScreen.h"

namespace app {

QWidget *makeRevenueTab(QWidget *parent) {
    auto *page = new PlaceholderScreen(QStringLiteral("Doanh thu"), parent);
    page->setObjectName(QStringLiteral("reportRevenueStandIn"));
    return page;
}

} // namespace app
