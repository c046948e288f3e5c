// The loyalty screen offscreen: the frame (side panel, search, floating button), the tabs with their lists, and
// the customer detail sheet.
#include "LoyaltyScreenFixture.h"

#include "modules/loyalty/screens/CustomerDetailSheet.h"
#include "modules/loyalty/screens/CustomersTab.h"
#include "modules/loyalty/screens/LoyaltyScreen.h"
#include "modules/loyalty/screens/PackagesTab.h"
#include "modules/loyalty/screens/RewardsTab.h"
#include "modules/loyalty/screens/WalletTab.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace app;
using namespace app::loyalty;
using namespace loyaltyscreen;
using testsupport::waitUntil;

namespace {

class Frame : public ScreenTest {
protected:
    // Returns once the customer list is up, so card checks need no wait of their own. Change
    // data() before calling this. With no customers the state never becomes "list", and such a
    // test has to push the screen itself.
    LoyaltyScreen *open() {
        auto *screen = new LoyaltyScreen;
        window.nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->customersTab()->state() == QStringLiteral("list"); }));
        return screen;
    }
};

QStringList namesOf(const QList<CustomerCard *> &cards) {
    QStringList out;
    for (const CustomerCard *c : cards) out << c->customer().name;
    return out;
}

} // namespace

TEST_F(Frame, SidePanelOnlyAbove700AndTheButtonPerTab) {
    LoyaltyScreen *screen = open();
    window.resize(700, 860);
    // The width is awaited first because isWide() is already false at the starting width of 420;
    // without the wait the next check could pass before the resize had any effect.
    ASSERT_TRUE(waitUntil([&] { return screen->width() == 700; }));
    EXPECT_FALSE(screen->isWide());
    window.resize(701, 860);
    ASSERT_TRUE(waitUntil([&] { return screen->isWide(); }));
    // The figures come from an asynchronous cell, so the first one is awaited before the whole row
    // is compared.
    ASSERT_TRUE(waitUntil([&] { return screen->headerFigures().first() == QStringLiteral("4"); }));
    // The same 1250 is shortened to "1k" in the header and written as "1250.0" in the side panel.
    EXPECT_EQ(screen->headerFigures(), QStringList({"4", "4", "1k", "1k"}));
    EXPECT_EQ(screen->rightPanel()->values(), QStringList({"4", "4", "1250.0", "1250.0"}));
    shot(QStringLiteral("loyalty_customers_wide"));

    // The index is the tab number. Only the packages tab, 3, changes the button; the rewards tab
    // keeps the one for adding a customer.
    const char *buttons[] = {"Thêm khách", "Thêm khách", "Thêm khách", "Thêm gói", "Thêm khách"};
    for (int tab = 0; tab < 5; ++tab) {
        screen->selectTab(tab);
        EXPECT_EQ(screen->fab()->text(), QString::fromUtf8(buttons[tab])) << tab;
        EXPECT_EQ(screen->isSearchShown(), tab == 0) << tab;
    }
    EXPECT_EQ(screen->tabBar()->tabText(4), QString::fromUtf8("Khuyến mãi / Voucher"));
}

TEST_F(Frame, SearchIsKeptAcrossTabsAndRenumbersTheCards) {
    LoyaltyScreen *screen = open();
    EXPECT_EQ(namesOf(screen->customersTab()->cards()),
              QStringList({QString::fromUtf8("Lê Anh"), QString::fromUtf8("Anh Thư"), QString::fromUtf8("Tuấn"), ""}));
    QTest::keyClicks(screen->searchField(), QStringLiteral("0918"));
    // The digits may stand anywhere in the phone number: 0918123456 starts with them, while
    // 0909180000 holds them from its third digit on.
    ASSERT_EQ(namesOf(screen->customersTab()->cards()),
              QStringList({QString::fromUtf8("Lê Anh"), QString::fromUtf8("Tuấn")}));
    // Tuấn is third in the full list and second among the matches.
    EXPECT_EQ(screen->customersTab()->cards()[1]->position(), 2);
    screen->selectTab(1);
    screen->selectTab(0);
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("0918"));
    EXPECT_EQ(screen->customersTab()->cards().size(), 2);

    // Letter case does not matter, also for Vietnamese letters: "thư" finds "Anh Thư".
    screen->searchField()->setText(QStringLiteral(" thư"));
    ASSERT_EQ(screen->customersTab()->cards().size(), 1);
    EXPECT_EQ(screen->customersTab()->cards()[0]->position(), 1); // the badge follows the filtered list
    screen->searchField()->setText(QStringLiteral("không ai"));
    EXPECT_EQ(screen->customersTab()->state(), QStringLiteral("empty"));
    auto *clear = screen->findChild<QWidget *>(QStringLiteral("clearSearch"));
    ASSERT_TRUE(clear->isVisible());
    // The clear button empties the search, so the list goes from no match back to the full four.
    tap(clear);
    EXPECT_EQ(screen->customersTab()->cards().size(), 4);
}

TEST_F(Frame, CardsShowTierPointsSpendAndTheFirstThreeBadges) {
    // Just under 500 on purpose: the tier is taken from the exact points and stays Vàng, while the
    // text rounds them to 500. Lê Anh with 520 is VIP.
    data().customers[1].loyaltyPts = 499.9;
    LoyaltyScreen *screen = open();
    const QList<CustomerCard *> cards = screen->customersTab()->cards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->tierText(), QString::fromUtf8("VIP 💎"));
    EXPECT_EQ(cards[1]->tierText(), QString::fromUtf8("Vàng ⭐"));
    EXPECT_EQ(cards[1]->pointsText(), QString::fromUtf8("500 điểm"));
    EXPECT_EQ(cards[0]->spendText(), QStringLiteral("Chi: 2.5tr"));
    // This customer has an empty name, so there is no letter to take and a question mark stands
    // in.
    EXPECT_EQ(cards[3]->avatar()->letter(), QStringLiteral("?"));
    // The rank follows the place in the list and goes on past 3.
    EXPECT_EQ(cards[2]->avatar()->rank(), 3);
    EXPECT_EQ(cards[3]->avatar()->rank(), 4);
    shot(QStringLiteral("loyalty_customers"));
}

TEST_F(Frame, WalletTabListsBalancesLargestFirst) {
    LoyaltyScreen *screen = open();
    screen->selectTab(1);
    WalletTab *wallet = screen->walletTab();
    ASSERT_TRUE(waitUntil([&] { return wallet->state() == QStringLiteral("list"); }));
    // The order goes by both balances together: 250k + 100k puts Anh Thư ahead of Lê Anh with
    // 300k, who would lead by real balance alone. The fourth customer has nothing in either and
    // gets no row.
    EXPECT_EQ(wallet->rowNames(),
              QStringList({QString::fromUtf8("Anh Thư"), QString::fromUtf8("Lê Anh"), QString::fromUtf8("Tuấn")}));
    EXPECT_EQ(wallet->rowPills(0), QStringList({"250k", "+100k"}));
    // The bonus pill appears only for a bonus above zero, whereas the real balance is shown even
    // as "0", as for Tuấn below.
    EXPECT_EQ(wallet->rowPills(1), QStringList({"300k"}));
    EXPECT_EQ(wallet->rowPills(2), QStringList({"0", "+20k"}));
    // Real balances add up to 300k + 250k + 0, bonuses to 0 + 100k + 20k.
    EXPECT_EQ(wallet->realTotalText(), QStringLiteral("550k"));
    EXPECT_EQ(wallet->bonusTotalText(), QStringLiteral("120k"));
    shot(QStringLiteral("loyalty_wallet"));
}

TEST_F(Frame, RewardsAndPackagesTabs) {
    // A sixth package, one more than the default five, to see which colour is used past the end of
    // the series. It must be added before open().
    data().packages << TopupPackageModel{"10000000-0000-4000-8000-000000000006", "Gói 6", 3000000, 40, true, 5};
    LoyaltyScreen *screen = open();
    screen->selectTab(2);
    RewardsTab *rewards = screen->rewardsTab();
    ASSERT_TRUE(waitUntil([&] { return rewards->state() == QStringLiteral("list"); }));
    ASSERT_EQ(rewards->cards().size(), 2);
    // No discount amount gives an empty text, not a zero; 15000 on the next card becomes "-15k".
    EXPECT_EQ(rewards->cards()[0]->discountText(), QString());
    EXPECT_EQ(rewards->cards()[1]->discountText(), QStringLiteral("-15k"));
    EXPECT_EQ(rewards->cards()[1]->pointsText(), QString::fromUtf8("120 điểm"));
    shot(QStringLiteral("loyalty_rewards"));

    screen->selectTab(3);
    PackagesTab *packages = screen->packagesTab();
    ASSERT_TRUE(waitUntil([&] { return packages->rowCount() == 6; }));
    // The bonus is worked out from the smallest amount: 15 percent of 500000 is 75k. The next row
    // shows amounts from a million up as "M", with 20 percent giving 200k.
    EXPECT_EQ(packages->rowTexts(2),
              QStringList({"+15%", QString::fromUtf8("Gói Vàng"), QString::fromUtf8("Nạp từ 500k → bonus 75k+")}));
    EXPECT_EQ(packages->rowTexts(3)[2], QString::fromUtf8("Nạp từ 1M → bonus 200k+"));
    // One colour for each row up to the fifth; the sixth repeats the fifth instead of starting
    // again from the first.
    const QRgb accents[] = {0xFFB87333, 0xFF9E9E9E, 0xFFF9A825, 0xFF4A148C, 0xFF00BCD4, 0xFF00BCD4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(packages->rowAccent(i).rgba(), accents[i]) << i;
    shot(QStringLiteral("loyalty_packages"));
    screen->selectTab(4);
    shot(QStringLiteral("loyalty_vouchers"));
}

TEST_F(Frame, EmptyListsShowTheirViews) {
    data().customers.clear();
    data().rewards.clear();
    data().packages.clear();
    // Not opened through open(), which waits for the "list" state that an empty customer list does
    // not reach.
    auto *screen = new LoyaltyScreen;
    window.nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->customersTab()->state() == QStringLiteral("empty"); }));
    screen->selectTab(1);
    ASSERT_TRUE(waitUntil([&] { return screen->walletTab()->isEmptyShown(); }));
    EXPECT_EQ(screen->walletTab()->realTotalText(), QStringLiteral("0"));
    // Neither of these tabs has been selected yet: they exist and load together with the screen.
    EXPECT_EQ(screen->rewardsTab()->state(), QStringLiteral("empty"));
    EXPECT_EQ(screen->packagesTab()->state(), QStringLiteral("empty"));
    screen->selectTab(3);
    shot(QStringLiteral("loyalty_packages_empty"));
}

TEST_F(Frame, DetailSheetShowsFiguresAndLocalHistory) {
    // t1 has both earned and used points, plus a note; t2 has neither points nor a note. The ids
    // must match the first customer, whose card is tapped below.
    history->rows = {
        Json::parse(R"({"id":"t1","customer_id":"a0000000-0000-4000-8000-000000000001","pts_earned":20,"pts_used":50,
                        "note":"Mua hàng #VL-20260501-001","created_at":"2026-05-01T03:04:00+00:00"})"),
        Json::parse(R"({"id":"t2","customer_id":"a0000000-0000-4000-8000-000000000001","pts_earned":0,"pts_used":0,
                        "created_at":"2026-04-30T01:00:00Z"})"),
    };
    LoyaltyScreen *screen = open();
    tap(screen->customersTab()->cards()[0]);
    auto *sheet = opened<CustomerDetailSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->historyState() == QStringLiteral("list"); }));
    // The note serves as the title. Without one and with nothing earned, the row is titled as a
    // redemption.
    EXPECT_EQ(sheet->historyTitles(),
              QStringList({QString::fromUtf8("Mua hàng #VL-20260501-001"), QString::fromUtf8("Đổi điểm")}));
    // Shown at UTC+7 and without leading zeros in day and month: 03:04 UTC becomes 10:04. The test
    // depends on that time zone.
    EXPECT_EQ(sheet->historyTimes(), QStringList({"1/5 10:04", "30/4 08:00"}));
    // Earned points win when there are any, so t1 shows +20 and its 50 used points do not appear.
    // Otherwise the used points are shown with a minus, even when they are zero.
    EXPECT_EQ(sheet->historyPoints(), QStringList({"+20 pt", "-0 pt"}));
    // Spend, visits and points come from the fixed customer; 3 is the visit count that customer()
    // gives everyone.
    EXPECT_EQ(sheet->infoValues(), QStringList({"2.5tr", "3", "520"}));
    shot(QStringLiteral("loyalty_customer_detail"));
}
