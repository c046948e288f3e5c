// The overview and report tabs against the real back end.
#include "production_screens_live/ProductionWorld.h"

#include "core/utils/CompactMoney.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProDashboardScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProReportScreen.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/async/Completer.h"

#include <QTabBar>
#include <ctime>

using namespace app;
using namespace app::khopro;
using namespace productionscreens;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class OverviewReportLive : public ProductionScreens {
protected:
    // Shows the window, pushes the page on its navigator and hands back the same pointer, so a
    // test can query the page by its concrete type.
    template <typename Screen>
    Screen *openPage(Screen *page) {
        window.show();
        window.nav->push(page);
        return page;
    }
    // Compares whole texts, not parts of them: "0 Đ" does not match a pane that shows "150 K Đ".
    static bool hasText(ReportPane *pane, const QString &text) { return pane->texts().contains(text); }
};

TEST_F(OverviewReportLive, AnEmptyStoreShowsZerosAndBothEmptyCards) {
    auto *dash = openPage(new KhoProDashboardScreen);
    ASSERT_TRUE(waitUntil([&] { return dash->todayEmptyShown() && dash->recipesEmptyShown(); }));
    // The empty cards and the stock statistics load separately, so both are awaited before the
    // figures are read.
    ASSERT_TRUE(waitUntil([&] { return env.container().read(khoStatsProvider).hasValue(); }));
    // A real zero has to read "0"; the dash is what the today figure shows when its list failed to
    // load.
    for (const char *key : {"recipes", "today", "ingredients", "low"}) EXPECT_EQ(dash->kpiText(key), "0") << key;
    EXPECT_EQ(dash->todaySubText(), QString::fromUtf8("0 chờ"));
    EXPECT_TRUE(dash->lowIsGreen());
    EXPECT_FALSE(dash->restockShown());
    testsupport::saveScreenshot(&window, "khopro_overview_empty");
}

TEST_F(OverviewReportLive, KpisRestockAndRecentRecipes) {
    // In these rows the fourth value is the stock and the last one the minimum: beef has 2 kg with
    // a minimum of 2, the broth 1 of 4, the onion -1 of 2.
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 2, 0, 100000, 0, 2});
    product({QString::fromUtf8("Nước dùng"), "lít", "semi_finished", 1, 0, 0, 0, 4});
    product({QString::fromUtf8("Hành"), "kg", "ingredient", -1, 0, 0, 0, 2});
    product({QString::fromUtf8("Muối"), "kg", "ingredient", 3, 0, 0, 0, 0});
    // A purchased item at 0 of 5. It is in neither the ingredient figure nor the restock card, yet
    // it fits the low count of 4, one more than the three restock lines.
    product({QString::fromUtf8("Nước ngọt"), "lon", "purchased", 0, 0, 0, 0, 5});
    RecipeModel last;
    // Six recipes against a list that shows five, so the cap is visible while the figure still
    // counts all six. The last one is kept for the orders.
    for (int i = 1; i <= 6; ++i) last = recipeOf(QString::fromUtf8("Món %1").arg(i), {line(beef, 100, "gram")});
    order(last, 1);
    // A cancelled order still counts in today's total and gets a tile, but not in the waiting
    // number: 2 orders, 1 waiting.
    order(last, 2, QDate::currentDate(), "cancelled");

    auto *dash = openPage(new KhoProDashboardScreen);
    ASSERT_TRUE(waitUntil([&] { return dash->kpiText("recipes") == "6" && dash->recipeLines().size() == 5; }));
    ASSERT_TRUE(waitUntil([&] { return dash->todayTileCount() == 2; }));
    EXPECT_EQ(dash->kpiText("today"), "2");
    EXPECT_EQ(dash->todaySubText(), QString::fromUtf8("1 chờ"));
    ASSERT_TRUE(waitUntil([&] { return dash->restockShown(); }));
    EXPECT_EQ(dash->kpiText("ingredients"), "3"); // the semi-finished one is not counted
    ASSERT_TRUE(waitUntil([&] { return dash->kpiText("low") == "4"; }));
    EXPECT_FALSE(dash->lowIsGreen());
    EXPECT_EQ(dash->restockTitle(), QString::fromUtf8("Cần nhập hàng (3)"));
    // Ordered by stock divided by minimum, lowest first: -1/2 = -0.5, 1/4 = 0.25, 2/2 = 1. Stock
    // below zero is worded as sold out instead of showing a negative amount.
    EXPECT_EQ(dash->restockLines(),
              (QStringList{QString::fromUtf8("Hết hàng  —  ngưỡng tối thiểu: 2 kg"),
                           QString::fromUtf8("Còn 1 lít  /  tối thiểu 4"), QString::fromUtf8("Còn 2 kg  /  tối thiểu 2")}));
    QList<double> shares;
    for (auto *bar : dash->findChildren<ShareBar *>("dashRestockBar")) shares << bar->share();
    // The onion's ratio of -0.5 is held at 0.0 for its bar. Exact comparison works because 0, 0.25
    // and 1 have exact binary forms.
    EXPECT_TRUE(shares.contains(0.0) && shares.contains(1.0) && shares.contains(0.25));
    EXPECT_EQ(dash->recipeLines().first(), QString::fromUtf8("1 NL  ·  1 phần"));
    testsupport::saveScreenshot(&window, "khopro_overview");

    // A failing today's list leaves the rest working.
    be->exec("REVOKE SELECT ON public.production_orders FROM authenticated");
    // The list is already loaded, so it must be invalidated to query again and run into the
    // missing permission.
    env.container().invalidate(todayProductionOrdersProvider);
    // Kept in a variable because a failing ASSERT returns at once: the GRANT has to run first, or
    // later tests would be left without access to the table.
    const bool failed = waitUntil([&] { return dash->todayState() == "error"; });
    be->exec("GRANT SELECT ON public.production_orders TO authenticated");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(dash->todayErrorText().startsWith(QString::fromUtf8("Lỗi: ")));
    EXPECT_EQ(dash->kpiText("today"), QString::fromUtf8("—"));
    EXPECT_EQ(dash->kpiText("recipes"), "6");
    EXPECT_TRUE(dash->restockShown());
    EXPECT_EQ(dash->recipeLines().size(), 5);
}

TEST_F(OverviewReportLive, FoodCostPerLocalDayAndTheDefaultPeriod) {
    // Hanoi time: 06:30 on the 14th is 23:30 UTC on the 13th.
    const QByteArray oldTz = qgetenv("TZ");
    // The variable alone is not enough; tzset() makes the C library take up the new zone.
    qputenv("TZ", "Asia/Ho_Chi_Minh");
    tzset();
    // Fixes the present at 15 March, which gives the default seven-day period starting on 8 March.
    KhoProClock::setClockForTests([] { return QDateTime(QDate(2025, 3, 15), QTime(10, 0)); });
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 2});
    const RecipeModel r = recipeOf(QString::fromUtf8("Phở"), {line(beef, 100, "gram")});
    const QString o = order(r, 1, QDate(2025, 3, 14), "done");
    log(o, 100000, "2025-03-13T23:30:00Z");
    // 05:00 UTC is 12:00 in Hanoi, so this log stays on the 12th, while the one before moves to
    // the 14th.
    log(o, 50000, "2025-03-12T05:00:00Z");
    auto *report = openPage(new KhoProReportScreen);
    EXPECT_EQ(report->fromChip()->text(), QString::fromUtf8("Từ 8/3"));
    EXPECT_EQ(report->toChip()->text(), QString::fromUtf8("Đến 15/3"));
    EXPECT_EQ(report->quickDays(), 7);
    ReportPane *food = report->pane(0);
    const bool drawn = waitUntil([&] { return food->state() == "shown"; });
    // The texts are copied and the zone is put back before the first assertion that can end the
    // test, so a failure does not leave the process in Hanoi time.
    const QStringList texts = food->texts();
    qputenv("TZ", oldTz);
    tzset();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(texts.contains("2025-03-14")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("150 K Đ")));
    // The average is over days that have logs, not over the period's seven: (100000 + 50000) / 2 =
    // 75000.
    EXPECT_TRUE(texts.contains(QString::fromUtf8("75 K Đ")));
    // Days are listed oldest first.
    EXPECT_LT(texts.indexOf("2025-03-12"), texts.indexOf("2025-03-14"));
    testsupport::saveScreenshot(&window, "khopro_report_foodcost");

    report->tabs()->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil([&] { return report->pane(2)->state() == "shown" && hasText(report->pane(2), "Tổng lệnh"); }));
    EXPECT_TRUE(hasText(report->pane(2), QString::fromUtf8("1 phần  ·  2025-03-14")));
    testsupport::saveScreenshot(&window, "khopro_report_output");

    // A picked period without logs; neither quick chip filled after a pick.
    report->setPicked(true, QDate(2025, 3, 1));
    // true sets the start and false the end, so the two calls together choose 1 to 2 March.
    report->setPicked(false, QDate(2025, 3, 2));
    EXPECT_FALSE(report->quickDays());
    // The pane was already "shown" for the earlier period, so the state alone would pass too soon;
    // the dash marks the new result. With no days there is nothing to divide by, hence a dash for
    // the average and 0 Đ for the total.
    ASSERT_TRUE(waitUntil([&] { return food->state() == "shown" && hasText(food, QString::fromUtf8("—")); }));
    EXPECT_TRUE(hasText(food, QString::fromUtf8("0 Đ")));
    EXPECT_TRUE(hasText(food, QString::fromUtf8("Chưa có dữ liệu sản xuất trong kỳ này")));
    report->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return hasText(report->pane(1), QString::fromUtf8("Chưa có tiêu thụ trong kỳ này")); }));
    testsupport::saveScreenshot(&window, "khopro_report_consumption");
}

TEST_F(OverviewReportLive, TheLatestPeriodWinsAndAFailedQueryShowsItsError) {
    // Holds one completer per food cost query in call order, so the test decides when and in which
    // order the answers arrive.
    QList<platform::Completer<QList<FoodCostDay>>> held;
    ReportQueries q;
    q.foodCost = [&](QDateTime, QDateTime) -> QCoro::Task<QList<FoodCostDay>> {
        platform::Completer<QList<FoodCostDay>> c;
        // The copy in the list must share its state with c, because the test completes the query
        // through that copy.
        held << c;
        co_return co_await c.future();
    };
    q.consumption = [](QDateTime, QDateTime) -> QCoro::Task<QList<IngredientConsumption>> {
        throw platform::AppError(QString::fromUtf8("Mất kết nối"));
        // Not reached, but the co_return makes this lambda a coroutine, so the error travels
        // inside the task to whoever awaits it instead of leaving the call directly.
        co_return {};
    };
    auto *report = openPage(new KhoProReportScreen(nullptr, q));
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // Changes the period while the first query is still waiting, which starts the second one.
    report->setQuick(30);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 2; }));
    held[1].complete({{"2025-03-10", 20000}});
    ASSERT_TRUE(waitUntil([&] { return hasText(report->pane(0), "2025-03-10"); }));
    held[0].complete({{"2025-03-01", 999000}}); // the old period's slow answer
    // That something does not appear cannot be polled for, so the event loop gets a short while in
    // which a late answer could be applied.
    QTest::qWait(50);
    EXPECT_TRUE(hasText(report->pane(0), "2025-03-10"));
    EXPECT_FALSE(hasText(report->pane(0), "2025-03-01"));
    EXPECT_TRUE(report->quickChip(30)->styleSheet().contains(AppColors::css(palette::purple)));
    report->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return report->pane(1)->state() == "error"; }));
    // The failed pane holds this single text: the prefix followed by the error's own message.
    EXPECT_EQ(report->pane(1)->texts(), QStringList{QString::fromUtf8("Lỗi: Mất kết nối")});
}

} // namespace
