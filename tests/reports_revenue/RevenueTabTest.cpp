/*
 * Runs the revenue report tab, alone and inside the report page, against canned loads and a fixed
 * clock. A test picks a period, waits until the tab holds the answer for it, and then checks the
 * chart, the texts, the print content or the number of loads. The fixture's fetcher reads `empty`
 * and counts `loads` on each call, so a test can change the sales between two loads. Some tests
 * put in their own fetcher, to hold back an answer or to fill every hour. The last test repaints
 * the hourly chart over many widths and collects label faults.
 */
#include "TabHarness.h"

#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/revenue/RevenueReportTab.h"
#include "modules/reports/screens/ReportScreen.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/async/Completer.h"
#include "support/LoopbackPrinter.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "shared/widgets/PaintedText.h"

#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace app;
using namespace app::reports;
using reports_tabs::fixedNow;
using reports_tabs::shownTexts;
using testsupport::waitUntil;

namespace {

// Everything is derived from the revenue. 2400000 gives an average of 2400000 / 12 = 200000 and
// cash, transfer and card of 1440000, 720000 and 240000. Zero revenue avoids the division's
// meaningless result and leaves the staff lists empty.
DashboardStats sampleStats(double revenue) {
    DashboardStats s;
    s.revenue = revenue;
    s.orderCount = revenue > 0 ? 12 : 0;
    s.avgPerOrder = revenue > 0 ? revenue / 12 : 0;
    s.uniqueCustomers = revenue > 0 ? 7 : 0;
    s.cash = revenue * 0.6;
    s.transfer = revenue * 0.3;
    s.card = revenue * 0.1;
    if (revenue > 0) {
        // Each cashier's detail adds up to her or his share: 0.4 + 0.2 + 0.1 = 0.7 and 0.2 + 0.1 =
        // 0.3. Only the first has card takings, which a test counts on.
        s.revenueByCashier = {{QStringLiteral("Lan"), revenue * 0.7}, {QStringLiteral("Minh"), revenue * 0.3}};
        s.cashierDetails = {{QStringLiteral("Lan"), CashierDetail{revenue * 0.4, revenue * 0.2, revenue * 0.1, 0}},
                            {QStringLiteral("Minh"), CashierDetail{revenue * 0.2, revenue * 0.1, 0, 0}}};
        s.ordersByWaiter = {{QStringLiteral("Hoa"), 9}, {QStringLiteral("Tú"), 3}};
    }
    return s;
}

// Sales at 9h and 11h today; a week with a quiet Wednesday; a month of twelve days. `empty`: nothing sold.
QCoro::Task<RevenueLoad> cannedRevenue(PeriodSelection selection, QDateTime now, bool empty) {
    RevenueLoad out;
    out.selection = selection;
    out.now = now;
    out.range = selection.range(now);
    out.stats = sampleStats(empty ? 0 : 2400000);
    if (selection.period == ReportPeriod::today) {
        // All 24 hours are filled in order, so the index is the hour. Cutting the list at the
        // current hour is left to the chart.
        for (int h = 0; h < 24; ++h) out.hours << HourlyRevenue{h, 0, 0};
        if (!empty) {
            // The two hours add up to the day's stats: 900000 + 1500000 = 2400000 and 4 + 8 = 12
            // orders.
            out.hours[9] = {9, 900000, 4};
            out.hours[11] = {11, 1500000, 8};
        }
    } else {
        QDateTime day = QDateTime::fromMSecsSinceEpoch(out.range.start);
        // The range end is exclusive. Stepping by calendar day rather than by 24 hours keeps each
        // entry at the start of its day when the clocks change.
        while (day.toMSecsSinceEpoch() < out.range.end) {
            // Qt counts weekdays from Monday = 1, so 3 is Wednesday.
            const bool quiet = empty || day.date().dayOfWeek() == 3;
            out.days << DailyRevenue{day,
                                     quiet ? 0.0 : 300000.0,
                                     quiet ? 0 : 2,
                                     quiet ? 0.0 : 200000.0,
                                     quiet ? 0.0 : 100000.0,
                                     quiet ? 0.0 : 15000.0};
            day = day.addDays(1);
        }
    }
    co_return out;
}

class RevenueTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        reportClock() = [] { return fixedNow(); };
        // `empty` is read when a load starts, not when the hook is set. Tests therefore have to
        // change it before the action that triggers the load.
        RevenueReportTab::fetcherForTests() = [this](PeriodSelection s, QDateTime now) {
            ++loads;
            return cannedRevenue(s, now, empty);
        };
    }
    void TearDown() override {
        // The fetcher captures the fixture, so it must not outlive the test.
        RevenueReportTab::fetcherForTests() = {};
        reportClock() = nullptr;
    }
    void tapPill(RevenueReportTab *tab, ReportPeriod period) {
        // The pills are painted in a single widget, so the click goes to the centre of the
        // period's rectangle instead of to a button.
        auto *pills = tab->periodBar()->pills();
        QTest::mouseClick(pills, Qt::LeftButton, {}, pills->pillRect(period).center());
    }

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    bool empty = false;
    int loads = 0;
};

} // namespace

TEST_F(RevenueTabTest, TodayChartsHoursUpToNow) {
    reports_tabs::TabWindow<RevenueReportTab> w({480, 1400});
    ASSERT_TRUE(w.waitContent());
    RevenueBarChart *chart = w.tab->chart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->points().size(), 15); // 0h … 14h
    EXPECT_EQ(chart->points().last().label, "14h");
    EXPECT_EQ(chart->chartHeight(), 180);
    EXPECT_EQ(chart->barRect(9).width(), 24);
    const QStringList texts = shownTexts(w.tab);
    EXPECT_TRUE(texts.contains("Doanh thu theo giờ"));
    EXPECT_FALSE(texts.contains("Tổng doanh thu hôm nay")); // no banner for today
    EXPECT_FALSE(texts.contains("Tổng hợp bán hàng theo ngày"));
    // Lan has card takings: "Thẻ" in her box; Minh has none.
    EXPECT_EQ(texts.count("Thẻ"), 1);
    EXPECT_TRUE(texts.contains("👤 Hoa"));
    // The waiters' counts are 9 and 3, and 9 / 12 = 75%.
    EXPECT_TRUE(texts.contains("75.0%")); // 9 of 12 tables
    chart->tapBar(11);
    testsupport::saveScreenshot(w.window.get(), QStringLiteral("report_revenue_today"));
}

TEST_F(RevenueTabTest, WeekShowsBannerDailyTableAndPrintsWhatItHolds) {
    reports_tabs::TabWindow<RevenueReportTab> w({800, 1500});
    ASSERT_TRUE(w.waitContent());
    // Selects a bar first, so that there is something for the period switch to clear.
    w.tab->chart()->tapBar(9);
    ASSERT_TRUE(w.tab->chart()->selected());

    tapPill(w.tab, ReportPeriod::week);
    // Waits for the held period rather than for the content state, which could still be true of
    // today's figures.
    ASSERT_TRUE(waitUntil([&] { return w.tab->heldPeriod() == ReportPeriod::week; }));
    QCoreApplication::processEvents();
    // The chart is asked for again: it is gone while a reload runs, so the earlier pointer must
    // not be used.
    RevenueBarChart *chart = w.tab->chart();
    ASSERT_TRUE(chart);
    EXPECT_FALSE(chart->selected()); // a period switch clears the bar
    EXPECT_EQ(chart->chartHeight(), 230);
    // Monday 10 to Wednesday 12 March: the current week ends with today.
    QStringList labels;
    for (const ChartPoint &p : chart->points()) labels << p.label;
    EXPECT_EQ(labels, QStringList({"Th 2", "Th 3", "Th 4"}));
    EXPECT_EQ(chart->barRect(0).width(), 36);
    const QStringList texts = shownTexts(w.tab);
    EXPECT_TRUE(texts.contains("Tổng doanh thu tuần này"));
    EXPECT_TRUE(texts.contains("10/03/2025"));
    EXPECT_TRUE(texts.contains("12/03/2025"));
    EXPECT_TRUE(texts.contains("0đ"));        // the quiet Wednesday
    EXPECT_TRUE(texts.contains("300.000 đ")); // a day's revenue
    testsupport::saveScreenshot(w.window.get(), QStringLiteral("report_revenue_week_wide"));

    QTest::mouseClick(w.tab->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return env.fake().printJobs.size() == 1; }));
    // No printer is named for the cashier yet, so this first print takes the dialog route, whose
    // job is named after the period.
    EXPECT_EQ(env.fake().printJobs[0].name, QString::fromUtf8("Bao_cao_doanh_thu_Tuần này"));
    const RevenueReportContent held = w.tab->printContent(fixedNow());
    EXPECT_EQ(held.firstDay, QDate(2025, 3, 10));
    // The last day is inclusive here and stops at today, unlike the exclusive end of a load's
    // range.
    EXPECT_EQ(held.lastDay, QDate(2025, 3, 12));
    EXPECT_EQ(held.figures.days.size(), 3);

    // The button with a network printer at the cashier: the report reaches it, no dialog.
    testsupport::LoopbackPrinter printer(QStringLiteral("127.62.0.9"));
    bill_printer::StationPrinterDispatcher::thermal().port = printer.port();
    auto &printers = env.container().notifier(bill_printer::printerSettingsProvider);
    bill_printer::StationPrintersState s = printers.state();
    s.cashier = {QStringLiteral("127.62.0.9"), QStringLiteral("network"), true};
    printers.setState(s);
    QTest::mouseClick(w.tab->printButton(), Qt::LeftButton);
    EXPECT_TRUE(printer.closed(1));
    EXPECT_TRUE(printer.received.value(0).startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
    // Still the one job from the dialog print: the network report does not pass through the
    // recorded print jobs.
    EXPECT_EQ(env.fake().printJobs.size(), 1);
    bill_printer::StationPrinterDispatcher::thermal().port = 9100;
}

TEST_F(RevenueTabTest, PeriodWithoutSalesShowsZerosAndEveryDay) {
    // Set before the window is made, because the first load already reads it.
    empty = true;
    reports_tabs::TabWindow<RevenueReportTab> w({420, 1400});
    ASSERT_TRUE(w.waitContent());
    EXPECT_FALSE(w.tab->chart());
    EXPECT_EQ(shownTexts(w.tab, QStringLiteral("emptyChartText")), QStringList{"Chưa có giao dịch hôm nay"});

    tapPill(w.tab, ReportPeriod::month);
    ASSERT_TRUE(waitUntil([&] { return w.tab->heldPeriod() == ReportPeriod::month; }));
    EXPECT_EQ(shownTexts(w.tab, QStringLiteral("emptyChartText")), QStringList{"Chưa có doanh thu kỳ này"});
    const QStringList texts = shownTexts(w.tab);
    EXPECT_FALSE(texts.contains("Tổng doanh thu tháng này"));
    EXPECT_TRUE(texts.contains("0 Đ"));
    // Twelve days, each with five amounts "0đ" (revenue, cash, transfer, wallet, discount).
    EXPECT_EQ(shownTexts(w.tab, QStringLiteral("dailyCell")).count("0đ"), 12 * 5);
    EXPECT_TRUE(texts.contains("Chưa có thông tin ca thu của nhân viên"));
    EXPECT_TRUE(texts.contains("Chưa có thông tin bàn phục vụ của nhân viên"));
    testsupport::saveScreenshot(w.window.get(), QStringLiteral("report_revenue_month_empty"));
}

namespace {

// Holds the week's answer until the test lets it through.
QCoro::Task<RevenueLoad> heldRevenue(platform::Completer<bool> gate, PeriodSelection selection, QDateTime now) {
    co_await gate.future();
    co_return co_await cannedRevenue(selection, now, false);
}

bool showsLoadingCard(QWidget *tab) {
    // A card that exists but is hidden does not count, so this also turns false when the card is
    // merely put away.
    for (QWidget *w : tab->findChildren<QWidget *>())
        if (w->accessibleName() == QLatin1String("reportLoadingCard") && w->isVisible()) return true;
    return false;
}

} // namespace

TEST_F(RevenueTabTest, AReloadKeepsTheHeldFiguresAndOnlyTheChartWaits) {
    reports_tabs::TabWindow<RevenueReportTab> w({480, 1400});
    ASSERT_TRUE(w.waitContent());
    platform::Completer<bool> gate;
    // Put in only after the first content has arrived, so today's load goes through and just the
    // week's is held.
    RevenueReportTab::fetcherForTests() = [gate](PeriodSelection s, QDateTime now) {
        return heldRevenue(gate, s, now);
    };
    tapPill(w.tab, ReportPeriod::week);
    // One round of events is enough to show the loading state, which cannot pass by unnoticed
    // while the gate is closed.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.tab->state(), ReportTab::State::loading);
    EXPECT_TRUE(showsLoadingCard(w.tab));
    EXPECT_EQ(w.tab->chart(), nullptr);
    const QStringList texts = shownTexts(w.tab);
    EXPECT_TRUE(texts.contains("Tóm tắt kỳ này")); // today's figures stay on view
    EXPECT_TRUE(texts.contains("👤 Hoa"));

    gate.complete(true);
    ASSERT_TRUE(waitUntil([&] { return w.tab->heldPeriod() == ReportPeriod::week; }));
    EXPECT_EQ(w.tab->state(), ReportTab::State::content);
    EXPECT_FALSE(showsLoadingCard(w.tab));
    EXPECT_NE(w.tab->chart(), nullptr);
}

// The shell makes the report page when it starts, hidden: sales made before it is opened show when it is.
TEST_F(RevenueTabTest, ThePageReadsTheShownTabEachTimeItIsOpenedAndOnRefresh) {
    empty = true;
    QStackedWidget shell;
    shell.resize(480, 1400);
    auto *home = new QWidget(&shell);
    // A stacked widget makes the first page added its current one, so the report page added after
    // it starts hidden.
    shell.addWidget(home);
    auto *screen = new ReportScreen(&shell);
    shell.addWidget(screen);
    shell.show();
    (void)QTest::qWaitForWindowExposed(&shell);
    // Gives an unwanted load time to show up; without the pause the zero below would prove little.
    testsupport::settle(50);
    EXPECT_EQ(loads, 0); // nothing read while hidden
    auto *tab = qobject_cast<RevenueReportTab *>(screen->page());
    ASSERT_TRUE(tab);

    empty = false; // a sale
    shell.setCurrentWidget(screen);
    // The chart exists only when there are sales, so waiting for it shows that the load happened
    // after `empty` was changed.
    ASSERT_TRUE(waitUntil([&] { return tab->state() == ReportTab::State::content && tab->chart(); }));
    EXPECT_EQ(loads, 1);
    testsupport::saveScreenshot(&shell, QStringLiteral("report_revenue_opened_after_a_sale"));

    // Opened again after the day's sales were undone elsewhere: read again.
    shell.setCurrentWidget(home);
    // Changed while the report page is hidden and before it becomes current, since showing the
    // page starts the read.
    empty = true;
    shell.setCurrentWidget(screen);
    // The count rises when the load starts and the text appears when it ends, so both are awaited.
    ASSERT_TRUE(waitUntil([&] {
        return loads == 2 && shownTexts(tab, QStringLiteral("emptyChartText")) == QStringList{"Chưa có giao dịch hôm nay"};
    }));

    // The header's refresh reads the shown tab with the header.
    empty = false;
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("reportRefresh")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loads == 3 && tab->chart(); }));
}

namespace {

// Sales in every hour of the day: the chart shows each hour up to now with a bar.
QCoro::Task<RevenueLoad> everyHourSold(PeriodSelection selection, QDateTime now) {
    RevenueLoad out;
    out.selection = selection;
    out.now = now;
    out.range = selection.range(now);
    out.stats = sampleStats(2400000);
    // Hour h sells 100000 × (h + 1), so even 0h has a bar and 23h reaches 2400000. The sums are
    // not meant to match the stats, as only the chart is looked at.
    for (int h = 0; h < 24; ++h) out.hours << HourlyRevenue{h, 100000.0 * (h + 1), 2};
    co_return out;
}

// What is wrong with the chart's axis labels as painted: a label cut by its box or the chart (the check of every
// painted text), or two over each other.
QStringList axisLabelFaults(RevenueBarChart *chart) {
    QStringList out;
    for (const testsupport::FitProblem &p : testsupport::textFitProblems(chart)) out << p.toString();
    // Recording must be on and the old records cleared before `grab` paints the chart; otherwise
    // there would be nothing to read, or records from an earlier paint.
    PaintedText::setRecording(true);
    PaintedText::clear();
    (void)chart->grab();
    QList<PaintedText::Record> labels;
    for (const PaintedText::Record &r : PaintedText::records(chart))
        if (r.box.top() > chart->barRect(0).bottom()) labels << r;
    PaintedText::setRecording(false);
    // Compares each pair once. It uses the box of the text as drawn, since label boxes may overlap
    // while the words in them do not.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            if (labels[i].drawnBox.intersects(labels[j].drawnBox))
                out << QStringLiteral("\"%1\" and \"%2\" drawn over each other").arg(labels[i].drawn, labels[j].drawn);
    }
    return out;
}

} // namespace

// The hours where the labels move (the first alone, the last label bold at the right edge, the last beside a shown
// one) at every width the report page takes, also with the bar before the last selected.
TEST_F(RevenueTabTest, TheHourlyChartsLabelsReadWholeAtEveryHourAndWidth) {
    RevenueReportTab::fetcherForTests() = [](PeriodSelection s, QDateTime now) { return everyHourSold(s, now); };
    QStringList faults;
    // Hour 0 gives a chart with a single bar and 23 the full 24. Window and page are made anew for
    // each hour, so each page loads with its own clock.
    for (const int hour : {0, 5, 16, 17, 23}) {
        // Set before the page is created, because the load takes its time from this clock. The
        // hour is captured by value.
        reportClock() = [hour] { return QDateTime(QDate(2025, 3, 12), QTime(hour, 40)); };
        QWidget window;
        window.resize(500, 900);
        auto *col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        auto *screen = new ReportScreen(&window);
        col->addWidget(screen);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *tab = qobject_cast<RevenueReportTab *>(screen->page());
        ASSERT_TRUE(tab);
        // From 500 to 1920 in steps of 20 makes 72 widths. Hour 0 has one pass per width and the
        // other four hours have two, so 72 × 9 = 648 paints are checked.
        for (int width = 500; width <= 1920; width += 20) {
            window.resize(width, 900);
            RevenueBarChart *chart = nullptr;
            const bool shown = waitUntil([&] {
                // Layout and repaint work can post further events, so several rounds run before
                // each look. The chart is fetched anew on each try, and the width check rejects a
                // window that has not been resized yet.
                for (int i = 0; i < 4; ++i) {
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                }
                chart = tab->state() == ReportTab::State::content ? tab->chart() : nullptr;
                return window.width() == width && chart && chart->isVisible() && chart->width() > 0;
            });
            ASSERT_TRUE(shown) << hour << "h at " << width << " px: the chart did not show";
            // Hours count from 0 up to and including the current one: 17h gives 18 points.
            ASSERT_EQ(chart->points().size(), hour + 1);
            // First without a selection, then with the bar before the last. At hour 0 that would
            // be -1, which is skipped.
            for (const std::optional<int> selected : {std::optional<int>(), std::optional<int>(hour - 1)}) {
                if (selected && *selected < 0) continue;
                // A selection made at an earlier width may still be there, so it is cleared before
                // each pass.
                chart->clearSelection();
                if (selected) chart->tapBar(*selected);
                for (const QString &fault : axisLabelFaults(chart))
                    faults << QStringLiteral("%1h at %2 px (chart %3 px%4): %5")
                                  .arg(hour)
                                  .arg(width)
                                  .arg(chart->width())
                                  .arg(selected ? QStringLiteral(", %1h selected").arg(*selected) : QString())
                                  .arg(fault);
            }
        }
        testsupport::saveScreenshot(&window, QStringLiteral("report_revenue_chart_%1h").arg(hour));
    }
    // Faults are collected instead of stopping at the first, so one run names each hour, width and
    // selection that fails.
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}
