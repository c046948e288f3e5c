// Today's figures on the header, today's card and the side panel: kept while they read again or fail, started
// afresh at local midnight.
#include "DashboardFixture.h"
#include "modules/dashboard/widgets/DashboardHeader.h"

using namespace dashtest;
using app::dashboard::DashboardScreen;

class DashboardFiguresTest : public DashboardFixture {
protected:
    void SetUp() override {
        DashboardFixture::SetUp();
        // The saved store id matches the store that member() signs in with, so the preferences and
        // the session agree.
        env.fake().prefs["auth_store_id"] = kStoreA.toStdString();
    }
    // The keys must match those the sales answer is parsed by; this is the whole body the server
    // sends back.
    static Json figures(double revenue, int orders, int customers) {
        return Json{{"revenue", revenue}, {"orderCount", orders}, {"uniqueCustomers", customers}};
    }
};

// The same figures are written differently by place: the header gives 1.250.000 in full, the panel
// rounds 1.25 million to 1.3, and the average is 1250000 / 5 = 250000, shown as 250 K.
TEST_F(DashboardFiguresTest, FiguresStayWhileReloadingOrFailing) {
    World::get().stats = [](const QString &) { return figures(1250000, 5, 3); };
    World::get().voidCount = 2;
    World::get().lowStock = {item(QStringLiteral("Sữa"), 1, QStringLiteral("hộp"))};
    signIn(member(QStringLiteral("owner"), true));
    // A width of 900 is over the 700 limit, so the side panel is there to be read too.
    DashboardScreen *page = open(900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->revenueText() == QStringLiteral("1.250.000 đ"); }));
    EXPECT_EQ(page->header()->pillTexts(), QStringList({QStringLiteral("5 Số đơn"), QStringLiteral("3 Khách")}));
    auto *card = page->todayCard();
    // Voids are answered by another request than the revenue, and low stock by a stream, so each
    // gets a wait of its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->stat(QStringLiteral("Huỷ Bàn / Huỷ Bill"))->value() == QStringLiteral("2 lượt"); }));
    EXPECT_EQ(card->stat(QStringLiteral("Giá TB / đơn"))->value(), QStringLiteral("250 K Đ"));
    EXPECT_EQ(card->stat(QStringLiteral("Số đơn"))->value(), QStringLiteral("5"));
    EXPECT_EQ(card->stat(QStringLiteral("Khách hôm nay"))->value(), QStringLiteral("3"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->stat(QStringLiteral("Sắp hết hàng"))->value() == QStringLiteral("1 sản phẩm"); }));
    EXPECT_EQ(page->rightPanel()->rowValue(QStringLiteral("Doanh thu")), QStringLiteral("1.3 Tr Đ"));
    EXPECT_EQ(page->rightPanel()->rowValue(QStringLiteral("Huỷ Bàn / Huỷ Bill")), QStringLiteral("2 lượt"));
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_figures"));

    // A sale re-reads them; the read fails: the figures on view stay.
    World::get().statsFail = true;
    // Counted before the re-read starts. Waiting for a higher count proves that a new request went
    // out; otherwise the checks could pass on figures that were never read again.
    const int reads = int(server.sentTo(QStringLiteral("/rpc/dashboard_sales_stats")).size());
    container().invalidate(app::todayStatsProvider);
    // Checked before the event loop runs again, which catches a header that blanks as soon as its
    // figures are invalidated.
    EXPECT_EQ(page->header()->revenueText(), QStringLiteral("1.250.000 đ"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.loaded(app::todayStatsProvider) &&
                                                    server.sentTo(QStringLiteral("/rpc/dashboard_sales_stats")).size() > reads; }));
    // The expected text is already on view, so there is no change to wait for; the pause gives the
    // failure time to reach the widgets.
    testsupport::settle(50);
    EXPECT_EQ(page->header()->revenueText(), QStringLiteral("1.250.000 đ"));
    EXPECT_EQ(card->stat(QStringLiteral("Huỷ Bàn / Huỷ Bill"))->value(), QStringLiteral("2 lượt"));
    EXPECT_EQ(page->rightPanel()->rowValue(QStringLiteral("Số đơn")), QStringLiteral("5"));
}

TEST_F(DashboardFiguresTest, MidnightStartsTheNewDay) {
    // 23:59:59.8 on Monday: Monday's figures; once the clock passes midnight Tuesday's are read and shown.
    auto clock = std::make_shared<QDateTime>(QDate(2026, 12, 14), QTime(23, 59, 59, 800));
    // The lambda shares ownership of the time, so it stays valid until TearDown clears the clock,
    // and assigning through the pointer moves the page's time.
    app::DashboardRepository::setClockForTests([clock] { return *clock; });
    // The prefix matches only when the process runs at UTC+7; in another zone both days would
    // answer zeros and the first wait would fail.
    World::get().stats = [](const QString &from) {
        // Local midnight of 14 Dec (UTC+7) is 13 Dec 17:00Z.
        return from.startsWith(QStringLiteral("2026-12-13T17")) ? figures(900000, 9, 4) : figures(0, 0, 0);
    };
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->revenueText() == QStringLiteral("900.000 đ"); }));
    EXPECT_EQ(page->header()->date(), QStringLiteral("Thứ 2, 14/12/2026"));
    *clock = QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 500));
    // Nothing is invalidated by hand here: the page itself has to notice the new day and ask
    // again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->header()->revenueText() == QStringLiteral("0 đ"); }));
    EXPECT_EQ(page->header()->date(), QStringLiteral("Thứ 3, 15/12/2026"));
    // The header can change ahead of the card, so the card's own loading state is awaited before
    // its value is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.loaded(app::todayStatsProvider) && !page->todayCard()->isLoading(); }));
    EXPECT_EQ(page->todayCard()->stat(QStringLiteral("Số đơn"))->value(), QStringLiteral("0"));
}
