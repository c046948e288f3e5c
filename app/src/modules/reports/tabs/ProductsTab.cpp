/*
 * Makes the products page as a plain QWidget, so callers need not include the class behind it.
 */
#include "modules/reports/tabs/ProductsTab.h"

#include "modules/reports/products/ProductSalesTab.h"

namespace app {

QWidget *makeProductsTab(QWidget *parent) { return new reports::ProductSalesTab(parent); }

} // namespace app
