#pragma once
// The "Kho" tab: the goods received in the current month (total, number of notes, the five products with the
// highest received cost). It shows its report only while the store's "kho" module is active; the read runs
// either way. A failed read shows "Không tải được dữ liệu kho" with the error and "Thử lại".
#include "modules/reports/rules/StockReport.h"
#include "modules/reports/tabs/ReportTab.h"

#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

class StockTab : public ReportTab {
    Q_OBJECT
public:
    explicit StockTab(QWidget *parent = nullptr);
    void reload() override;

    bool moduleActive() const { return m_moduleActive; }
    const StockReport &report() const { return m_report; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *errorRetryButton() const { return m_errorRetry; }

private:
    void show(std::optional<StockReport> report);
    void render();
    void setModuleActive(bool active);

    StockReport m_report;
    bool m_moduleActive = false;
    QWidget *m_off = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_errorRetry = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace app
