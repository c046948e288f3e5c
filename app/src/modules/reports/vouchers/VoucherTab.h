#pragma once
// The "Voucher" tab: the period's orders carrying a voucher tag, grouped by code (largest total discount first),
// each group a card that opens to its uses. Starts on this month; the selector stays while loading and after a
// failure, with "Thử lại".
#include "modules/reports/rules/VoucherReport.h"
#include "modules/reports/tabs/ReportTab.h"

class QScrollArea;
class QVBoxLayout;

namespace app {

class PeriodChipBar;

class VoucherTab : public ReportTab {
    Q_OBJECT
public:
    explicit VoucherTab(QWidget *parent = nullptr);
    void reload() override;
    bool followsSales() const override { return true; }
    PeriodChipBar *chipBar() const { return m_bar; }
    const VoucherReport &report() const { return m_report; }
    // Opens or closes group `index`'s card.
    void toggleGroup(int index);

private:
    void show(std::optional<VoucherReport> report);
    void render();

    PeriodChipBar *m_bar = nullptr;
    VoucherReport m_report;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_bodies;
};

} // namespace app
