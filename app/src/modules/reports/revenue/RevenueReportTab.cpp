/*
 * Runs the revenue tab from period choice to screen and print. reload() starts a read for the
 * selected period, fetch() gathers the answers into one RevenueLoad, and apply() stores it with
 * the figures derived from it. rebuild() then clears the column and builds it again from that held
 * state, which printContent() also reads, so the printout matches the figures on view. m_waiting
 * swaps the chart for a loading card meanwhile, and resizeEvent() rebuilds when the width calls
 * for another layout.
 */
#include "modules/reports/revenue/RevenueReportTab.h"

#include "core/providers/DashboardProviders.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/revenue/RevenuePoints.h"
#include "modules/reports/revenue/RevenueSections.h"
#include "modules/reports/revenue/RevenuePieces.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/ProviderContainer.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::reports {

using platform::state::ProviderContainer;

RevenueReportTab::RevenueReportTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("revenueTab"));
    auto *controls = new QWidget(controlsArea());
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(16, 12, 16, 4);
    row->setSpacing(10);
    m_bar = new ReportPeriodBar(PeriodSelection::initial(ReportPeriod::today, reportNow()), controls);
    m_bar->changed = [this] { reload(); };
    row->addWidget(m_bar, 1, Qt::AlignTop);
    m_print =
        new QPushButton(AppIcons::icon(QStringLiteral("print"), Qt::white, 18), QStringLiteral("In báo cáo"), controls);
    m_print->setObjectName(QStringLiteral("printReport"));
    m_print->setCursor(Qt::PointingHandCursor);
    m_print->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                       " padding: 0 14px; min-height: 40px; max-height: 40px; font-size: 13px; font-weight: 700; }")
            .arg(AppColors::css(AppColors::deepNavy)));
    // The content is put together at the click and handed over by value, so a reload during
    // printing does not change the report. The task is not kept, as print() deals with its own
    // failures.
    connect(m_print, &QPushButton::clicked, this,
            [this] { RevenueReportPdf::print(printContent(reportNow()), QPointer<QWidget>(this)); });
    row->addWidget(m_print, 0, Qt::AlignTop);
    controlsLayout()->addWidget(controls);

    // Also fills m_content, the parent for the page's widgets, and m_column, the layout that
    // rebuild() empties and refills.
    m_scroll = qobject_cast<QScrollArea *>(scrollingColumn(this, QStringLiteral("revenue"), &m_content, &m_column));
    setContent(m_scroll);
    // Needed for reload(), which leaves the held banner and summary in view while new figures are
    // read.
    setKeepsContentWhileLoading(true);
}

QCoro::Task<RevenueLoad> RevenueReportTab::fetch(PeriodSelection selection, QDateTime now) {
    // The coroutine keeps its own shared pointer, so the repository lives through the waits below.
    const std::shared_ptr<DashboardRepository> repo = ProviderContainer::instance().read(dashboardRepositoryProvider);
    RevenueLoad out;
    out.selection = selection;
    out.now = now;
    out.range = selection.range(now);
    out.stats = co_await repo->getStatsForRange(out.range.start, out.range.end);
    // Only one of the two lists is read and the other stays empty; rebuild() makes the same choice
    // by period when it picks the chart points.
    if (selection.period == ReportPeriod::today)
        out.hours = co_await repo->getHourlyRevenue(now);
    else
        out.days = co_await repo->getDailyRevenue(out.range.start, out.range.end);
    co_return out;
}

// Returns a reference to one static object, so what a test assigns holds for every tab until it is
// cleared.
RevenueReportTab::Fetcher &RevenueReportTab::fetcherForTests() {
    static Fetcher fetcher;
    return fetcher;
}

void RevenueReportTab::reload() {
    // During a reload the banner and summary keep the figures held; only the chart area waits. A refresh keeps
    // the chart on view until its answer.
    if (!inRefresh()) {
        if (m_chart) m_chart->clearSelection();
        m_waiting = true;
        // Before the first answer there is nothing held and so nothing to rebuild.
        if (m_held) rebuild();
    }
    // Selection and time are taken once and travel with the load, so the answer stays tied to the
    // period and hour it was asked for.
    const PeriodSelection selection = m_bar->selection();
    const QDateTime now = reportNow();
    QCoro::Task<RevenueLoad> task = fetcherForTests() ? fetcherForTests()(selection, now) : fetch(selection, now);
    load<RevenueLoad>(std::move(task), [this](RevenueLoad loaded) { apply(std::move(loaded)); });
}

void RevenueReportTab::apply(RevenueLoad load) {
    const bool refresh = latestIsRefresh();
    m_waiting = false;
    // Must come before the move below, which leaves the load's lists empty.
    m_figures = figuresFrom(load.stats, load.days);
    m_held = std::move(load);
    if (!refresh) {
        rebuild();
        return;
    }
    // In place: the place in the page stays and the bars stand at their height.
    ScrollAnchor keep(m_scroll);
    rebuild(false);
}

bool RevenueReportTab::wide() const { return (window() ? window()->width() : width()) >= 750; }

// The scroll bar's width is taken off even while it is hidden. For example, an 800 px area with a
// 12 px bar and margins of 16 px on both sides leaves 756 px.
int RevenueReportTab::listRoom() const {
    const QMargins margins = m_column->contentsMargins();
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    return m_scroll->width() - (bar ? bar->sizeHint().width() : 0) - margins.left() - margins.right();
}

std::optional<ReportPeriod> RevenueReportTab::heldPeriod() const {
    if (!m_held) return std::nullopt;
    return m_held->selection.period;
}

RevenueReportContent RevenueReportTab::printContent(const QDateTime &printedAt) const {
    RevenueReportContent content;
    content.printedAt = printedAt;
    content.figures = m_figures;
    if (m_held) {
        content.period = m_held->selection.period;
        content.firstDay = QDateTime::fromMSecsSinceEpoch(m_held->range.start).date();
        // The range's end is exclusive, so one millisecond is taken off to land on the last day
        // inside it: an end at midnight on 10/03/2025 gives 09/03/2025.
        content.lastDay = QDateTime::fromMSecsSinceEpoch(m_held->range.end - 1).date();
    } else {
        // Before the first answer the report has the period chosen in the bar, zero figures and no
        // dates.
        content.period = m_bar->selection().period;
    }
    return content;
}

void RevenueReportTab::rebuild(bool grow) {
    clearLayout(m_column);
    // The chart sat in the column just cleared, so the pointer must not be kept. It stays null
    // when the loading card or the empty chart is shown.
    m_chart = nullptr;
    if (!m_held) return;
    // The held period is used, not the bar's: during a reload the headings must still fit the
    // figures on view.
    const ReportPeriod period = m_held->selection.period;
    m_builtWide = wide();
    if (period != ReportPeriod::today && m_figures.revenue > 0)
        m_column->addWidget(totalBanner(period, m_figures, m_content));
    m_column->addWidget(sectionHeader(QStringLiteral("bar_chart"),
                                      period == ReportPeriod::today ? QStringLiteral("Doanh thu theo giờ")
                                                                    : QStringLiteral("Doanh thu theo ngày"),
                                      m_content));
    // The hour comes from the time of the load, so a rebuild after a resize shows the same bars
    // even if the clock has moved on.
    const QList<ChartPoint> points = period == ReportPeriod::today
                                         ? hourPoints(m_held->hours, m_held->now.time().hour())
                                         : dayPoints(m_held->days, period);
    bool anyRevenue = false;
    for (const ChartPoint &p : points) anyRevenue = anyRevenue || p.value > 0;
    if (m_waiting) {
        m_column->addWidget(loadingCard(m_content));
    } else if (anyRevenue) {
        m_chart = new RevenueBarChart(m_content);
        // The height depends only on wide or narrow, so one width stands for each case and
        // dragging the window does not change the chart's height bit by bit.
        m_chart->setChartHeight(chartHeightFor(m_builtWide ? 750 : 0));
        m_chart->setPoints(points, grow);
        m_column->addWidget(m_chart);
    } else {
        m_column->addWidget(emptyChart(period, m_content));
    }
    m_column->addWidget(sectionHeader(QStringLiteral("description"), QStringLiteral("Tóm tắt kỳ này"), m_content));
    // Wide, four cards in a row and the three sections side by side, where the list holds them (a window of
    // 1024 px with the side bar and panel leaves the page less than the window); else the sections under each other,
    // then two cards in a row.
    const int room = listRoom();
    m_widerNeed = 0;
    QWidget *summary = nullptr;
    // Candidates run from widest to narrowest, and the first whose minimum width fits is kept. Say
    // they need 1100, 900 and 500 px and the room is 950: the first is deleted and m_widerNeed
    // becomes 1100, then the second fits and m_summaryNeed becomes 900.
    QList<std::pair<bool, bool>> layouts{{false, false}};
    if (m_builtWide) layouts = {{true, true}, {true, false}, {false, false}};
    for (int i = 0; i < layouts.size(); ++i) {
        if (summary) {
            m_widerNeed = m_summaryNeed;
            delete summary;
        }
        summary = revenueSummary(m_figures, layouts[i].first, layouts[i].second, m_content);
        // Style sheet fonts and padding must be applied before the size hint is read, or the width
        // measured could be too small.
        summary->ensurePolished();
        // The last layout records 0, so it is accepted whatever its real width and a shrinking
        // list does not trigger further rebuilds.
        m_summaryNeed = i + 1 < layouts.size() ? summary->minimumSizeHint().width() : 0; // none narrower to go to
        if (m_summaryNeed <= room) break;
    }
    m_column->addWidget(summary);
    if (period != ReportPeriod::today && !m_figures.days.isEmpty())
        m_column->addWidget(dailySalesTable(m_figures.days, m_content));
    m_column->addStretch(1);
}

void RevenueReportTab::resizeEvent(QResizeEvent *event) {
    ReportTab::resizeEvent(event);
    if (!m_held) return;
    const int room = listRoom();
    // Rebuilds only when the outcome could differ: the window crossed the wide limit, the summary
    // no longer fits, or the next wider layout would now fit. With needs of 900 and 1100, a room
    // between 900 and 1099 changes nothing, which avoids a rebuild for each step of a drag.
    if (wide() != m_builtWide || room < m_summaryNeed || (m_widerNeed > 0 && room >= m_widerNeed)) rebuild();
}

} // namespace app::reports

#include "moc_RevenueReportTab.cpp"
