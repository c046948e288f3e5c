#pragma once
// The report screen's "Doanh thu" tab.
class QWidget;

namespace app {

// Makes the tab's page; the screen calls its reload() when it is a ReportTab.
QWidget *makeRevenueTab(QWidget *parent);

} // namespace app
