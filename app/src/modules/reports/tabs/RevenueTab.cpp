/*
 * Makes the revenue page as a plain QWidget, so callers need not include the class behind it.
 */
#include "modules/reports/tabs/RevenueTab.h"

#include "modules/reports/revenue/RevenueReportTab.h"

namespace app {

QWidget *makeRevenueTab(QWidget *parent) { return new reports::RevenueReportTab(parent); }

} // namespace app
