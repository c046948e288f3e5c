#pragma once
// The report screen's "Sản phẩm" tab.
class QWidget;

namespace app {

// Makes the tab's page; the screen calls its reload() when it is a ReportTab.
QWidget *makeProductsTab(QWidget *parent);

} // namespace app
