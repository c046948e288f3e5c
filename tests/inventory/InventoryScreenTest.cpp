// The inventory page offscreen: tabs by the goods-received switch, the side panel's breakpoint, the warning badge
// and order, the cards' texts and actions, the search.
#include "InventoryWorld.h"

#include "modules/kho/screens/InventoryScreen.h"
#include "modules/kho/screens/ReceiptListTab.h"
#include "modules/kho/widgets/InventoryWidgets.h"
#include "modules/kho/widgets/StockList.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "shared/widgets/LazyCardList.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QLineEdit>
#include <QTabBar>

using namespace app;
using namespace inventorytest;
using testsupport::waitUntil;

namespace {

// QTabBar reads a single "&" as a shortcut mark, so a tab that shows "&" holds "&&". Undoing that
// here lets the expectations use the text as a person sees it. Only the returned copy changes, not
// the tab.
QStringList tabTexts(const InventoryScreen *s) {
    QStringList out;
    for (int i = 0; i < s->tabBar()->count(); ++i)
        out << s->tabBar()->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

class InventoryPage : public InventoryWorld {
protected:
    // Reads whatever feed() holds by then, so a test fills it first. An error also ends the wait,
    // since only "loading" holds it. The check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    InventoryScreen *open(QSize size = {420, 860}) {
        window.resize(size);
        screen = new InventoryScreen;
        window.nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return list(0) && list(0)->state() != QLatin1String("loading"); }));
        return screen;
    }
    // Indexes are positions, not identities: page 0 is the goods tab while there are two tabs and
    // "Tất cả" once there are five. The cast gives null for a page that is not a StockList, such
    // as the receipts tab.
    StockList *list(int tab) const { return qobject_cast<StockList *>(screen->page(tab)); }
    // Names come from the items the list shows after its search, in list order, whether or not
    // their cards are built yet.
    QStringList cardNames(int tab) const {
        QStringList out;
        for (const StockItem &i : list(tab)->shown()) out << i.name;
        return out;
    }
    // Null when the list has no footer or the footer is another widget, which is how a test tells
    // that a tab lacks the switch card.
    FeatureToggleCard *featureCard(int tab) const {
        return qobject_cast<FeatureToggleCard *>(list(tab)->list()->footer());
    }
    InventoryScreen *screen = nullptr;
};

} // namespace

TEST_F(InventoryPage, TheSwitchGivesFiveTabsAndOffAgainFromTheReceiptsTab) {
    // One finished product and one ingredient: together they make the 2 in "Tất cả (2)", while the
    // ingredient tab must list the second alone.
    feed().items = {stockItem(1, QString::fromUtf8("Phở bò"), 20, 5),
                    stockItem(2, QString::fromUtf8("Thịt bò"), 3, 5, QStringLiteral("ingredient"))};
    open();
    EXPECT_EQ(tabTexts(screen), (QStringList{QString::fromUtf8("Hàng hoá & Menu"), QString::fromUtf8("Cảnh báo")}));
    EXPECT_TRUE(screen->isSearchShown());
    ASSERT_TRUE(featureCard(0));
    EXPECT_FALSE(featureCard(0)->isOn());
    EXPECT_TRUE(featureCard(0)->isDescriptionShown());
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_two_tabs"));

    QTest::mouseClick(featureCard(0)->toggle(), Qt::LeftButton);
    // The tabs do not have to change within the click, so the test waits for them before it reads
    // the stored switch.
    ASSERT_TRUE(waitUntil([&] { return screen->tabBar()->count() == 5; }));
    EXPECT_EQ(env.fake().prefs["phieu_nhap_enabled"], true);
    EXPECT_EQ(tabTexts(screen), (QStringList{QString::fromUtf8("Tất cả (2)"), QString::fromUtf8("Hàng hoá & Menu"),
                                             QString::fromUtf8("Nguyên liệu"), QString::fromUtf8("Cảnh báo"),
                                             QString::fromUtf8("Phiếu nhập")}));
    // The index stays 0 but now means "Tất cả", because the new tab stands in front of the goods
    // tab.
    EXPECT_EQ(screen->currentTab(), 0);
    ASSERT_TRUE(featureCard(0)); // the card moved to the end of "Tất cả"
    EXPECT_TRUE(featureCard(0)->isOn());
    EXPECT_FALSE(featureCard(1));
    EXPECT_EQ(cardNames(2), (QStringList{QString::fromUtf8("Thịt bò")}));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_five_tabs"));

    screen->selectTab(4);
    EXPECT_FALSE(screen->isSearchShown());
    ASSERT_TRUE(qobject_cast<ReceiptListTab *>(screen->currentPage()));
    // Tab 4 is about to vanish while it is the current one. The page has to fall back to tab 0 and
    // bring back the search that the receipts tab hides. runSync finishes the task first, so the
    // checks below need no wait.
    testsupport::runSync(screen->setReceiptsOn(false));
    EXPECT_EQ(screen->tabBar()->count(), 2);
    EXPECT_EQ(screen->currentTab(), 0);
    EXPECT_TRUE(screen->isSearchShown());
    EXPECT_EQ(env.fake().prefs["phieu_nhap_enabled"], false);
}

TEST_F(InventoryPage, AStoredSwitchOpensWithFiveTabs) {
    // The order counts: the value goes into the fake store, Prefs is reset, and only then is the
    // page built, so the page starts from the stored switch.
    env.fake().prefs["phieu_nhap_enabled"] = true;
    platform::Prefs::resetForTests();
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->tabBar()->count() == 5; }));
}

TEST_F(InventoryPage, TheSidePanelStandsAbove700) {
    // Each product costs 10000. A has none left and B has 2, so the stock is worth 0 + 2 × 10000 =
    // 20000, shown as "20 K Đ". Both are at or under their minimum of 5, and A is also out of
    // stock, which gives the panel 2, 2 and 1.
    feed().items = {stockItem(1, QStringLiteral("A"), 0, 5), stockItem(2, QStringLiteral("B"), 2, 5)};
    // The limit itself is still narrow: 700 has no side panel and 701 has one.
    open({700, 800});
    EXPECT_FALSE(screen->isWide());
    window.resize(701, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->isWide(); }));
    // value(1) gives an empty string while the panel has fewer figures, so the wait can start
    // before they arrive.
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel()->values().value(1) == QLatin1String("2"); }));
    EXPECT_EQ(screen->rightPanel()->values(), (QStringList{"2", "2", "1", QString::fromUtf8("20 K Đ")}));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_wide"));
    window.resize(700, 800);
    ASSERT_TRUE(waitUntil([&] { return !screen->isWide(); }));
}

TEST_F(InventoryPage, WarningsBadgeHeaderAndOrder) {
    // Two at or below a minimum of 10 with stock, one with minimum 5 and none left.
    feed().items = {stockItem(1, QStringLiteral("b"), 8, 10), stockItem(2, QStringLiteral("Z"), 0, 5),
                    stockItem(3, QStringLiteral("A"), 10, 10), stockItem(4, QStringLiteral("Ok"), 50, 10)};
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->alertBadge()->count() == 3; }));
    EXPECT_TRUE(screen->alertBadge()->isRed());
    // Out of stock comes first, then names without regard to case. "Z" leads although it is last
    // by name, and "A" with 10 stands before "b" with 8, so the quantity does not decide. The feed
    // gives them as b, Z, A.
    EXPECT_EQ(cardNames(1), (QStringList{"Z", "A", "b"}));
    ASSERT_TRUE(waitUntil([&] { return screen->headerFigures().value(0) == QLatin1String("4"); }));
    // Four products, three at or below their minimum with the empty one included, and one with
    // none left.
    EXPECT_EQ(screen->headerFigures().mid(0, 3), (QStringList{"4", "3", "1"}));
    screen->selectTab(1);
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_warnings"));

    // With only a well-stocked product after the refresh, the warnings list turns to its empty
    // text and the badge hides instead of showing a zero.
    feed().items = {stockItem(4, QStringLiteral("Ok"), 50, 10)};
    refreshFeed();
    ASSERT_TRUE(waitUntil([&] { return list(1)->state() == QLatin1String("empty"); }));
    EXPECT_EQ(list(1)->emptyText(), QString::fromUtf8("Tất cả sản phẩm đang đủ hàng 🎉"));
    EXPECT_FALSE(screen->alertBadge()->isVisible());
}

TEST_F(InventoryPage, CardsShowTheirActionsAndTheSearchFilters) {
    StockItem topping = stockItem(3, QString::fromUtf8("Trân châu"), 5, 0);
    topping.isTopping = true;
    StockItem sku = stockItem(4, QString::fromUtf8("Trà đào"), 6, 5);
    sku.sku = QStringLiteral("SKU-10");
    feed().items = {stockItem(1, QString::fromUtf8("Cà phê"), 3, 0), stockItem(2, QStringLiteral("SKU 1 ly"), 1, 0),
                    topping, sku};
    open();
    // The cards are picked by position below, in the feed's order, so all four must be built
    // first.
    ASSERT_TRUE(waitUntil([&] { return list(0)->builtCards().size() == 4; }));
    const QList<StockCard *> cards = list(0)->builtCards();
    EXPECT_EQ(cards[0]->actionLabels(),
              (QStringList{QString::fromUtf8("Nhập"), QString::fromUtf8("Điều chỉnh"), QString::fromUtf8("Lịch sử"),
                           QStringLiteral("Topping"), QString::fromUtf8("Tùy chọn"), QString::fromUtf8("Sửa")}));
    EXPECT_EQ(cards[2]->actionLabels().size(), 4); // a topping: neither "Topping" nor "Tùy chọn"
    EXPECT_EQ(cards[0]->stockText(), QString::fromUtf8("Tồn: 3 phần"));
    // A minimum of 0 means the stock is not tracked: the status says so and the stock text leaves
    // out the "/ min" part that the fourth card shows for its minimum of 5.
    EXPECT_EQ(cards[0]->statusText(), QString::fromUtf8("Không theo dõi"));
    // 3 in stock × 10000 cost = 30000.
    EXPECT_EQ(cards[0]->valueText(), QString::fromUtf8("30 K Đ"));
    EXPECT_EQ(cards[3]->stockText(), QString::fromUtf8("Tồn: 6 phần / min 5"));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_cards"));

    // Matches "SKU-10" in the sku field whatever the case. The product named "SKU 1 ly" stays out
    // because the hyphen counts and its name has a space there.
    QTest::keyClicks(screen->searchField(), QStringLiteral("sku-1"));
    EXPECT_EQ(cardNames(0), (QStringList{QString::fromUtf8("Trà đào")}));
    EXPECT_FALSE(list(0)->showsNotFound());
    // setText replaces the earlier search where keyClicks would add to it. Letters typed without
    // accents find the accented name.
    screen->searchField()->setText(QStringLiteral("ca phe"));
    EXPECT_EQ(cardNames(0), (QStringList{QString::fromUtf8("Cà phê")}));
    screen->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(list(0)->state(), QStringLiteral("list")); // the switch card stays below the text
    EXPECT_TRUE(list(0)->shown().isEmpty());
    EXPECT_TRUE(list(0)->showsNotFound());
    EXPECT_TRUE(waitUntil([&] { return featureCard(0)->isVisible(); }));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_search_not_found"));
    screen->searchField()->clear();
    EXPECT_FALSE(list(0)->showsNotFound());
    EXPECT_EQ(list(0)->shown().size(), 4);
}

TEST_F(InventoryPage, AFailedProductListShowsItsError) {
    // Replaces the override the fixture has already made, and must come before open(), which
    // builds the page that listens. The stream gives an error and no list, so the list goes from
    // loading straight to its error text.
    env.container().overrideWith(
        allStockProvider, platform::state::StreamProvider<QList<StockItem>>(
                              [](platform::state::Ref) {
                                  return platform::Stream<QList<StockItem>>([](platform::StreamSink<QList<StockItem>> sink) {
                                      sink.addError(std::make_exception_ptr(
                                          platform::AppError(QString::fromUtf8("Mất kết nối"))));
                                  });
                              },
                              {.name = "failingAll"}));
    open();
    EXPECT_EQ(list(0)->state(), QStringLiteral("error"));
    EXPECT_EQ(list(0)->errorText(), QString::fromUtf8("Lỗi: Mất kết nối"));
}
