#pragma once
// The report screen's "Doanh thu" tab: the period controls with "In báo cáo", then for the period held the total
// banner (a week or month with revenue), the chart, the summary and the daily table.
#include "core/repositories/DashboardRepository.h"
#include "modules/reports/revenue/RevenueFigures.h"
#include "modules/reports/revenue/RevenueReportPdf.h"
#include "modules/reports/tabs/ReportTab.h"
#include "modules/reports/widgets/PeriodControls.h"

#include <functional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app::reports {

class RevenueBarChart;

// What one load read: the selection it was for and its figures.
struct RevenueLoad {
    PeriodSelection selection;
    ReportRange range;
    QDateTime now;
    DashboardStats stats;
    QList<DailyRevenue> days;
    QList<HourlyRevenue> hours;
};

class RevenueReportTab : public ReportTab {
    Q_OBJECT
public:
    explicit RevenueReportTab(QWidget *parent = nullptr);
    void reload() override;
    bool followsSales() const override { return true; }

    ReportPeriodBar *periodBar() const { return m_bar; }
    QPushButton *printButton() const { return m_print; }
    // The chart of the period held; nullptr while none is drawn (the empty chart, or before the first answer).
    RevenueBarChart *chart() const { return m_chart; }
    // The period and figures the tab holds (what "In báo cáo" prints).
    const RevenueFigures &figures() const { return m_figures; }
    std::optional<ReportPeriod> heldPeriod() const;
    RevenueReportContent printContent(const QDateTime &printedAt) const;

    // The tab's reads through the dashboard repository.
    static QCoro::Task<RevenueLoad> fetch(PeriodSelection selection, QDateTime now);
    // What reload() reads with: fetch, unless a test puts other reads in (empty: fetch).
    using Fetcher = std::function<QCoro::Task<RevenueLoad>(PeriodSelection, QDateTime)>;
    static Fetcher &fetcherForTests();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(RevenueLoad load);
    void rebuild(bool grow = true);
    bool wide() const;
    // The width the list gives its content (its scroll bar's room kept, so a list that grows taller changes
    // nothing).
    int listRoom() const;

    ReportPeriodBar *m_bar = nullptr;
    QPushButton *m_print = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    RevenueBarChart *m_chart = nullptr;
    std::optional<RevenueLoad> m_held;
    RevenueFigures m_figures;
    bool m_builtWide = false;
    // The summary's layout, the widest of four cards in a row with the sections side by side, four cards in a row,
    // and two, whose minimum width the list holds: the width it needs, and the width the wider one it left needed.
    int m_summaryNeed = 0;
    int m_widerNeed = 0;
    bool m_waiting = false; // a reload is under way: the chart area shows the loading card
};

} // namespace app::reports
