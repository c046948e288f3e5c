// The report screen offscreen against a real back end: each tab with its rows (screenshots), the side panel's
// threshold, a failed read with "Thử lại", a tab made anew when shown again, the module gate and a store switch.
#include "ReportsLiveFixture.h"

#include "modules/reports/finance/FinanceTab.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "modules/reports/screens/ReportScreen.h"
#include "modules/reports/staff/AttendanceTab.h"
#include "modules/reports/stock/StockTab.h"
#include "modules/reports/voids/VoidAuditTab.h"
#include "modules/reports/vouchers/VoucherTab.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/ui/Dialogs.h"
#include "support/EnterStore.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace app;
using namespace reportslive;
using testsupport::waitUntil;

namespace {

// Runs the screen as the owner Lan inside a navigator window. A test seeds its rows first, then
// calls open(), picks a page with tab<T>() and waits for loaded() before it reads anything, since
// the reads are asynchronous.
class ReportScreenLive : public ReportsLive {
protected:
    ReportScreenLive() : ReportsLive({.theme = true, .instantMotion = true}) {}
    void SetUp() override {
        ReportsLive::SetUp();
        // The screen reads late on the day the test runs, whatever the hour: the rows of its day are all in its
        // day, week and month.
        reportClock() = [day = today] { return QDateTime(day, QTime(23, 30)); };
        // The repositories follow the session's store (the preferences), as in the app.
        platform::backend::setStoreIdSource(nullptr);
        enter(store);
    }
    void TearDown() override {
        // The window goes first, so the screen inside it never outlives the fixed clock or the
        // base fixture's state.
        delete window;
        window = nullptr;
        reportClock() = nullptr;
        ReportsLive::TearDown();
    }
    // Also called in the middle of a test with another store's id, which is how a store switch is
    // played out under an open screen.
    void enter(const QString &id) {
        testsupport::enterStore(env.container(), {people->lan, QStringLiteral("Lan"), QStringLiteral("owner"), true}, id);
    }
    // Writes the setting that turns on the stock module ('kho'). Without this row the stock tab
    // reports its module as inactive, which the module gate test relies on.
    void activateStock(const QString &inStore) {
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'module_config_v2',"
                                 " '[\"kho\"]') RETURNING id"),
                  {inStore});
    }
    // The default width of 420 stays under the side panel's threshold of 700. Call it once per
    // test: TearDown deletes only the last window, so a second call would lose the first.
    ReportScreen *open(int width = 420) {
        window = new testsupport::NavigatorWindow(QSize(width, 900));
        window->nav->addRoute(QStringLiteral("/home"),
                              [](const platform::ui::RouteSettings &) -> QWidget * { return new ReportScreen; });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        screen = qobject_cast<ReportScreen *>(window->nav->currentRoute());
        return screen;
    }
    // Selecting a tab replaces the page shown before, so a pointer from an earlier call must not
    // be used once another tab is selected. A page of another type gives null and a recorded
    // failure; EXPECT is used because ASSERT can't return from a function with a result.
    template <typename T>
    T *tab(int index) {
        screen->selectTab(index);
        auto *t = qobject_cast<T *>(screen->page());
        EXPECT_TRUE(t) << "tab " << index;
        return t;
    }
    // True for an error as well as for content: it says only that the read has ended, so tests go
    // on to check the state or the rows.
    static bool loaded(ReportTab *t) { return t->state() != ReportTab::State::loading; }
    // Visibility is judged relative to `in`, so rows hidden inside it are left out whether or not
    // its window is shown. The texts come in the order of the child widgets, which is what lets
    // the tests check sorting.
    template <typename T = QLabel>
    QStringList texts(QWidget *in, const QString &name) const {
        QStringList out;
        for (T *l : in->findChildren<T *>(name))
            if (l->isVisibleTo(in)) out << l->text();
        return out;
    }
    // Waits for the shown texts (cards added to a shown list appear with the next turn of the event loop).
    template <typename T = QLabel>
    void expectTexts(QWidget *in, const QString &name, const QStringList &expected) {
        // The texts are looked up afresh at every poll, as the labels may be replaced meanwhile,
        // and once more for the failure message.
        const bool shown = waitUntil([&] { return texts<T>(in, name) == expected; });
        EXPECT_TRUE(shown) << name.toStdString() << ": " << texts<T>(in, name).join(QStringLiteral(" | ")).toStdString();
    }
    // A moment `secs` before noon of the screen's day.
    QDateTime earlierToday(int secs) const { return QDateTime(today, QTime(12, 0)).addSecs(-secs); }

    // Taken once per test and shared by the clock and the seeded rows, so that a run passing
    // midnight still keeps them on the same day.
    const QDate today = QDate::currentDate();

    testsupport::NavigatorWindow *window = nullptr;
    ReportScreen *screen = nullptr;
};

} // namespace

TEST_F(ReportScreenLive, EachTabShowsItsRows) {
    activateStock(store);
    // Ten minutes before noon, 11:50, so the three-hour shift below starts at 08:50 on the same
    // day.
    const QDateTime at = earlierToday(600);
    voidLog(store, at, 90000, QStringLiteral("Bàn 5"));
    // The update reaches every void log of the store, which is the single row just written. The
    // second item leaves out deducted_as_loss on purpose, to cover a missing key.
    be->exec(QStringLiteral("UPDATE public.void_audit_logs SET void_type = 'cancel_order', requested_by_name = 'Hoa',"
                            " approved_by_name = 'Lan', reason = 'Khách đổi ý', details_json = '[{\"product_name\":"
                            " \"Cà phê sữa\", \"quantity\": 2, \"subtotal\": 50000, \"deducted_as_loss\": true},"
                            " {\"product_name\": \"Bánh mì\", \"quantity\": 1, \"subtotal\": 40000}]' WHERE store_id = '%1'")
                 .arg(store));
    // One slip with two lines that add up to its total: 500000 + 150000 = 650000.
    purchase(store, at, 650000, {{QStringLiteral("Cà phê hạt"), 5, 500000}, {QStringLiteral("Sữa đặc"), 10, 150000}});
    shift(store, people->hoa, at.addSecs(-3 * 3600), at);
    be->exec(QStringLiteral("UPDATE public.staff_shifts SET is_late = true WHERE store_id = '%1'").arg(store));
    // The same code twice, the second time in lower case and with a trailing space: both uses must
    // land in one group, GIAM20. The second is a minute older, so it is expected after the first.
    voucherSale(store, at, 20000, QStringLiteral("[Voucher: GIAM20]"), QStringLiteral("Hoa"));
    voucherSale(store, at.addSecs(-60), 15000, QStringLiteral("Khách quen [Voucher: giam20 ]"), QStringLiteral("Lan"));
    // VIP's single 50000 stands against 20000 + 15000 = 35000 for GIAM20, and the three together
    // give the total of 85.000 đ.
    voucherSale(store, at, 50000, QStringLiteral("[Voucher: VIP]"));
    be->query(QStringLiteral("INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type,"
                             " description) VALUES ($1, 'income', 2000000, now(), 'cash', 'Bán hàng'),"
                             " ($1, 'expense', 500000, now(), 'cash', 'Mua đá') RETURNING id"),
              {store});

    open(900);
    const QStringList labels{"Doanh thu", "Sản phẩm", "Tài chính", "Kho", "Huỷ/Duyệt", "Nhân viên", "Voucher"};
    QStringList shown;
    for (int i = 0; i < screen->tabBar()->count(); ++i) shown << screen->tabBar()->tabText(i);
    EXPECT_EQ(shown, labels);

    auto *finance = tab<FinanceTab>(2);
    ASSERT_TRUE(waitUntil([&] { return finance->shownState() == QLatin1String("content"); }));
    // 2000000 income less 500000 expense leaves 1500000, shown as 1.5 Tr with a plus sign.
    EXPECT_EQ(finance->findChild<reports::FitText *>(QStringLiteral("financeProfitAmount"))->text(),
              QStringLiteral("+ 1.5 Tr Đ"));
    testsupport::saveScreenshot(window, QStringLiteral("report_finance"));

    auto *stock = tab<StockTab>(3);
    ASSERT_TRUE(waitUntil([&] { return loaded(stock) && stock->moduleActive(); }));
    expectTexts(stock, QStringLiteral("stockGroupName"), QStringList({"Cà phê hạt", "Sữa đặc"}));
    // Slips are counted, not their lines: the two goods above came on one slip.
    expectTexts(stock, QStringLiteral("stockBannerCount"), QStringList{"1 phiếu"});
    testsupport::saveScreenshot(window, QStringLiteral("report_stock"));

    auto *voids = tab<VoidAuditTab>(4);
    ASSERT_TRUE(waitUntil([&] { return loaded(voids); }));
    EXPECT_EQ(voids->bannerCount(), QStringLiteral("1 lượt huỷ"));
    EXPECT_EQ(voids->bannerTotal(), QStringLiteral("90 K Đ"));
    expectTexts(voids, QStringLiteral("voidLogTag"), QStringList{"Huỷ hoá đơn"});
    testsupport::saveScreenshot(window, QStringLiteral("report_voids"));
    QTest::mouseClick(voids->card(0), Qt::LeftButton, {}, QPoint(20, 20));
    QWidget *details = nullptr;
    // The lambda assigns the pointer as it polls, so `details` is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (details = window->findChild<QWidget *>(QStringLiteral("voidDetails"))); }));
    // The unit price is worked out from the subtotal: 50000 for 2 gives 25 K, 40000 for 1 gives 40
    // K.
    expectTexts(details, QStringLiteral("voidItemPrice"), QStringList({"Đơn giá: 25 K Đ", "Đơn giá: 40 K Đ"}));
    // The item without the loss flag counts as not deducted.
    expectTexts(details, QStringLiteral("voidItemStock"), QStringList({"Đã trừ hao hụt", "Không trừ kho"}));
    testsupport::saveScreenshot(window, QStringLiteral("report_void_details"));
    details->findChild<QPushButton *>(QStringLiteral("voidDetailsDone"))->click();

    auto *staff = tab<AttendanceTab>(5);
    ASSERT_TRUE(waitUntil([&] { return loaded(staff); }));
    EXPECT_EQ(staff->summary().shifts, 1);
    expectTexts(staff, QStringLiteral("attendanceName"), QStringList{"Hoa"});
    expectTexts(staff, QStringLiteral("attendanceRole"), QStringList{"Thu ngân"});
    expectTexts(staff, QStringLiteral("attendanceHours"), QStringList{"3.0 giờ"});
    testsupport::saveScreenshot(window, QStringLiteral("report_attendance"));

    auto *vouchers = tab<VoucherTab>(6);
    ASSERT_TRUE(waitUntil([&] { return loaded(vouchers); }));
    expectTexts(vouchers, QStringLiteral("voucherCode"), QStringList({"VIP", "GIAM20"}));
    expectTexts(vouchers, QStringLiteral("voucherTotalDiscount"), QStringList{"85.000 đ"});
    // Index 1 follows the displayed order, VIP then GIAM20, so this opens the group with two uses.
    vouchers->toggleGroup(1);
    expectTexts(vouchers, QStringLiteral("voucherUseDiscount"), QStringList({"20.000 đ", "15.000 đ"}));
    testsupport::saveScreenshot(window, QStringLiteral("report_vouchers"));
}

TEST_F(ReportScreenLive, TheRightPanelShowsOnlyAbove700AndTheHeaderRefreshReadsAgain) {
    open(700);
    // The button's accessible name carries its state, "idle" or "loading", and is what the test
    // follows.
    QPushButton *refresh = screen->header()->refreshButton();
    // Waits for the opening read to end first; otherwise the "loading" seen after the click could
    // belong to that read.
    ASSERT_TRUE(waitUntil([&] { return refresh->accessibleName() == QLatin1String("idle"); }));
    refresh->click();
    // Checked with no wait in between: the click itself must switch the state, before the event
    // loop runs again.
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("loading"));
    ASSERT_TRUE(waitUntil([&] { return refresh->accessibleName() == QLatin1String("idle"); }));
    EXPECT_EQ(screen->header()->monthCard()->note(), QStringLiteral("lũy kế"));
    EXPECT_FALSE(screen->isWide());
    testsupport::saveScreenshot(window, QStringLiteral("report_700"));
    // One pixel more than the width at which the screen was still narrow, which pins the threshold
    // as strictly above 700.
    window->resize(701, 900);
    ASSERT_TRUE(waitUntil([&] { return screen->isWide(); }));
    EXPECT_TRUE(screen->rightPanel()->rowTexts().contains(QStringLiteral("Số đơn: 0")));
    testsupport::saveScreenshot(window, QStringLiteral("report_701"));
}

TEST_F(ReportScreenLive, AFailedReadShowsTheErrorAndRetryKeepsThePeriod) {
    voidLog(store, earlierToday(60), 12000, QStringLiteral("Bàn 2"));
    open();
    auto *voids = tab<VoidAuditTab>(4);
    ASSERT_TRUE(waitUntil([&] { return loaded(voids); }));
    // Takes the table away from the role of signed-in users, so the next read fails in the back
    // end while the tab still holds the row it has read.
    be->exec(QStringLiteral("REVOKE SELECT ON public.void_audit_logs FROM authenticated"));
    // Calls the pills' handler directly, as a tap on the month would; the new period starts the
    // read that must fail.
    voids->periodBar()->pills()->onChosen(ReportPeriod::month);
    // The outcome is kept and asserted only after the GRANT: a failing ASSERT leaves the test at
    // once, and the revoked right would stay behind in the database for the tests that follow.
    const bool failed = waitUntil([&] { return voids->state() == ReportTab::State::error; });
    be->exec(QStringLiteral("GRANT SELECT ON public.void_audit_logs TO authenticated"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(voids->errorMessage().startsWith(QStringLiteral("Lỗi: ")));
    EXPECT_TRUE(voids->periodBar()->isVisible());
    EXPECT_EQ(voids->periodBar()->selection().period, ReportPeriod::month);
    // The banner keeps the rows held.
    EXPECT_EQ(voids->bannerCount(), QStringLiteral("1 lượt huỷ"));
    testsupport::saveScreenshot(window, QStringLiteral("report_error"));

    // The right is back, so this read succeeds. The void was logged on the screen's day and
    // therefore falls in the month still selected, giving one row.
    window->findChild<QPushButton *>(QStringLiteral("voidRetry"))->click();
    ASSERT_TRUE(waitUntil([&] { return voids->state() == ReportTab::State::content; }));
    EXPECT_EQ(voids->periodBar()->selection().period, ReportPeriod::month);
    EXPECT_EQ(voids->rows().size(), 1);
    testsupport::saveScreenshot(window, QStringLiteral("report_retry"));
}

TEST_F(ReportScreenLive, ATabShownAgainStartsFromItsDefaults) {
    open();
    auto *voids = tab<VoidAuditTab>(4);
    ASSERT_TRUE(waitUntil([&] { return loaded(voids); }));
    voids->periodBar()->pills()->onChosen(ReportPeriod::month);
    voids->periodBar()->navBar()->previousButton()->setFocus();
    QTest::mouseClick(voids->periodBar()->navBar()->previousButton(), Qt::LeftButton);
    EXPECT_EQ(voids->periodBar()->navBar()->direction(), -1);
    // One step back always changes the month's number, also from January to December, so comparing
    // the month alone is enough.
    EXPECT_NE(voids->periodBar()->selection().month, reportNow().date().month());
    // Becomes null when the widget is destroyed, which a raw pointer couldn't show.
    QPointer<VoidAuditTab> old(voids);
    tab<AttendanceTab>(5);
    auto *again = tab<VoidAuditTab>(4);
    // The old page may be deleted only on a later turn of the event loop, hence the wait rather
    // than a direct check.
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }));
    EXPECT_EQ(again->periodBar()->selection().period, ReportPeriod::today);
    EXPECT_EQ(again->periodBar()->selection().month, reportNow().date().month());
    EXPECT_FALSE(again->periodBar()->navBar()->isVisible());
    testsupport::saveScreenshot(window, QStringLiteral("report_tab_reset"));
}

TEST_F(ReportScreenLive, TheStockTabWaitsForItsModuleAndTheShownTabFollowsAStoreSwitch) {
    // Seeded although the module stays off: the tab still reads its rows, so a count of 1 goes
    // together with an inactive module and the notice is shown.
    purchase(store, earlierToday(60), 30000, {{QStringLiteral("Đá viên"), 3, 30000}});
    open();
    auto *stock = tab<StockTab>(3);
    ASSERT_TRUE(waitUntil([&] { return loaded(stock) && stock->report().count == 1; }));
    EXPECT_FALSE(stock->moduleActive());
    EXPECT_TRUE(stock->findChild<QWidget *>(QStringLiteral("stockModuleOff"))->isVisible());
    testsupport::saveScreenshot(window, QStringLiteral("report_stock_off"));

    // A second store of the same people, with no purchase in it, so the count must fall from 1 to
    // 0.
    const QString other = testsupport::newStoreOf(people->lan, people->hoa, QStringLiteral("Quán Lan 2"));
    enter(other);
    // The same `stock` pointer is used on: the tab is not made anew but reads again in place.
    // Being loaded isn't enough here, as that also holds before the new read begins; the count
    // tells the stores apart.
    ASSERT_TRUE(waitUntil([&] { return loaded(stock) && stock->report().count == 0; }));
}

TEST_F(ReportScreenLive, PickersChooseAWeekByItsMondayAndAMonth) {
    open();
    auto *voids = tab<VoidAuditTab>(4);
    ASSERT_TRUE(waitUntil([&] { return loaded(voids); }));
    voids->periodBar()->pills()->onChosen(ReportPeriod::week);
    ASSERT_TRUE(waitUntil([&] { return loaded(voids); }));

    QTest::mouseClick(voids->periodBar()->navBar()->labelArea(), Qt::LeftButton);
    QCalendarWidget *cal = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cal = window->findChild<QCalendarWidget *>(QStringLiteral("pickerCalendar"))); }));
    // Taken only after the calendar is found, when the picker is the top route; earlier it would
    // still be the report screen.
    QWidget *layer = window->nav->currentRoute();
    EXPECT_EQ(layer->findChild<QLabel *>(QStringLiteral("pickerHelp"))->text(), QStringLiteral("Chọn tuần muốn xem"));
    // The choice runs from 1 January two years back up to the screen's day; later days can't be
    // picked.
    EXPECT_EQ(cal->minimumDate(), QDate(today.year() - 2, 1, 1));
    EXPECT_EQ(cal->maximumDate(), today);
    const QDate picked = today.addDays(-30);
    cal->setSelectedDate(picked);
    QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
    // Qt counts Monday as 1 and Sunday as 7, so a Wednesday (3) moves back 2 days, a Sunday 6 and
    // a Monday none.
    const QDate monday = picked.addDays(1 - picked.dayOfWeek());
    ASSERT_TRUE(waitUntil([&] { return voids->periodBar()->selection().weekStart.date() == monday; }));
    EXPECT_EQ(voids->periodBar()->navBar()->label(), reportWeekLabel(QDateTime(monday, QTime(0, 0))));

    voids->periodBar()->pills()->onChosen(ReportPeriod::month);
    QTest::mouseClick(voids->periodBar()->navBar()->labelArea(), Qt::LeftButton);
    // Cleared because it still points at the week picker's calendar, which may be gone by now.
    cal = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searches the top route alone and checks the help text too, so that a week picker still
        // closing isn't taken for the month picker.
        QWidget *top = window->nav->currentRoute();
        auto *help = top->findChild<QLabel *>(QStringLiteral("pickerHelp"));
        cal = top->findChild<QCalendarWidget *>(QStringLiteral("pickerCalendar"));
        return cal && help && help->text() == QStringLiteral("Chọn tháng muốn xem");
    }));
    // Thirteen months back always lies in an earlier year yet within the picker's range: from
    // March 2025 it gives February 2024. Twelve would keep the same month number, and the wait
    // below, which compares only the month, could pass before the choice was applied.
    const QDate earlier = today.addMonths(-13);
    cal->setSelectedDate(earlier);
    QTest::mouseClick(window->nav->currentRoute()->findChild<QPushButton *>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return voids->periodBar()->selection().month == earlier.month(); }));
    EXPECT_EQ(voids->periodBar()->selection().year, earlier.year());
    EXPECT_EQ(voids->periodBar()->navBar()->label(), reportMonthLabel(earlier.month(), earlier.year()));
    // The chosen month lies before the current one, so stepping forward must be open again.
    EXPECT_TRUE(voids->periodBar()->navBar()->canGoNext());
}
