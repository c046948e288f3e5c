/*
 * Drives the product sales tab with canned data and checks the category pills, the ranked cards
 * and the empty period. The fixture swaps in a fixed clock and a fetcher that records each
 * requested range and category in `calls` before it answers. A test builds the tab in a window,
 * waits for content, clicks, and compares the last recorded call with what is on view. Both hooks
 * are shared statics, so they have to be set before a tab is built and cleared after the test.
 */
#include "TabHarness.h"

#include "modules/reports/products/ProductRankCard.h"
#include "modules/reports/products/ProductRankRules.h"
#include "modules/reports/products/ProductSalesTab.h"
#include "modules/reports/revenue/RevenuePieces.h"
#include "shared/widgets/ShareBar.h"
#include "modules/reports/revenue/RevenuePalette.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace app;
using namespace app::reports;
using reports_tabs::fixedNow;
using reports_tabs::shownTexts;
using testsupport::waitUntil;

namespace {

struct ProductCall {
    ReportRange range;
    std::optional<QString> category;
};

// The category is taken by value so that it lives in the coroutine itself. An unset category
// compares unequal to "Trà" and therefore gets the full list.
QCoro::Task<ProductLoad> cannedProducts(std::optional<QString> category) {
    ProductLoad out;
    out.categories = {QStringLiteral("Cà phê"), QStringLiteral("Trà")};
    if (category == QStringLiteral("Trà")) {
        out.top = {{QStringLiteral("Trà đào"), 4, 140000}};
    } else {
        // The quantities are picked for the average per portion: 360000 / 12 = 30000, 87500 / 2.5
        // = 35000, and the fee with quantity 0 must not be divided by it.
        out.top = {{QStringLiteral("Cà phê sữa đá"), 12, 360000},
                   {QStringLiteral("Bạc xỉu"), 2.5, 87500},
                   {QStringLiteral("Trà đào"), 4, 140000},
                   {QStringLiteral("Bánh mì"), 3, 60000},
                   {QStringLiteral("Phí giao hàng"), 0, 30000}};
    }
    co_return out;
}

class ProductTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        reportClock() = [] { return fixedNow(); };
        ProductSalesTab::fetcherForTests() = [this](ReportRange range, std::optional<QString> category) {
            // Recorded before the answer is built, so a larger `calls` means a load has started,
            // not that it has finished.
            calls << ProductCall{range, category};
            return cannedProducts(category);
        };
    }
    void TearDown() override {
        // The fetcher holds `this`; left in place it would point at a destroyed fixture.
        ProductSalesTab::fetcherForTests() = {};
        reportClock() = nullptr;
    }
    QPushButton *pill(QWidget *root, const QString &text) {
        for (QPushButton *b : root->findChildren<QPushButton *>(QStringLiteral("catPill")))
            if (reports_tabs::isLive(b, root) && b->text() == text) return b;
        return nullptr;
    }
    // Clicks and waits for the load that follows.
    void clickAndWait(reports_tabs::TabWindow<ProductSalesTab> &w, QWidget *target, QPoint at = {}) {
        // Both conditions below are needed: the state may still be content from the previous load,
        // and the count alone rises before the new answer is shown. A null `at`, which includes
        // (0, 0), means the centre of the target.
        const qsizetype before = calls.size();
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
        ASSERT_TRUE(waitUntil([&] { return calls.size() > before && w.tab->state() == ReportTab::State::content; }));
        QCoreApplication::processEvents();
    }

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    QList<ProductCall> calls;
};

} // namespace

TEST_F(ProductTabTest, PeriodPillClearsCategoryStepKeepsIt) {
    reports_tabs::TabWindow<ProductSalesTab> w({420, 1000});
    ASSERT_TRUE(w.waitContent());
    ASSERT_TRUE(pill(w.tab, "Tất cả"));
    EXPECT_TRUE(pill(w.tab, "Tất cả")->isChecked());

    clickAndWait(w, pill(w.tab, "Trà"));
    EXPECT_EQ(calls.last().category, QStringLiteral("Trà"));
    EXPECT_TRUE(pill(w.tab, "Trà")->isChecked());
    EXPECT_FALSE(pill(w.tab, "Tất cả")->isChecked());

    // Month, then a step back: the category stays.
    PeriodPills *pills = w.tab->periodBar()->pills();
    clickAndWait(w, pills, pills->pillRect(ReportPeriod::month).center());
    EXPECT_FALSE(calls.last().category);
    clickAndWait(w, pill(w.tab, "Trà"));
    clickAndWait(w, w.tab->periodBar()->navBar()->previousButton());
    EXPECT_EQ(calls.last().category, QStringLiteral("Trà"));
    // The step back from March gives the whole of February; the end is exclusive, hence 1 March.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(calls.last().range.start).date(), QDate(2025, 2, 1));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(calls.last().range.end).date(), QDate(2025, 3, 1));

    // The selected pill tapped again still clears the category and reloads.
    clickAndWait(w, pills, pills->pillRect(ReportPeriod::month).center());
    EXPECT_FALSE(calls.last().category);
    EXPECT_TRUE(pill(w.tab, "Tất cả")->isChecked());
}

TEST_F(ProductTabTest, RanksMedalsAndTexts) {
    reports_tabs::TabWindow<ProductSalesTab> w({420, 1000});
    ASSERT_TRUE(w.waitContent());
    const QStringList subs = shownTexts(w.tab, QStringLiteral("productSub"));
    ASSERT_EQ(subs.size(), 5);
    EXPECT_EQ(subs[0], "12 phần  ·  TB 30 K Đ/phần");
    // Only the shown quantity is rounded: the average stays 87500 / 2.5 = 35000, where 87500 / 3
    // would give about 29167.
    EXPECT_EQ(subs[1], "3 phần  ·  TB 35 K Đ/phần"); // 2.5 rounds away from zero
    EXPECT_EQ(subs[4], "0 phần  ·  TB 0 Đ/phần");
    QList<int> ranks;
    for (RankBadge *b : w.tab->findChildren<RankBadge *>())
        if (reports_tabs::isLive(b, w.tab)) ranks << b->rank();
    EXPECT_EQ(ranks, QList<int>({1, 2, 3, 4, 5}));
    QList<double> bars;
    for (ShareBar *b : w.tab->findChildren<ShareBar *>())
        if (reports_tabs::isLive(b, w.tab)) bars << b->share();
    // Bars follow quantity, not revenue: the first is 12 / 12, and the fee is 0 / 12 although it
    // earned 30000.
    EXPECT_DOUBLE_EQ(bars[0], 1.0);
    EXPECT_DOUBLE_EQ(bars[4], 0.0);
    testsupport::saveScreenshot(w.window.get(), QStringLiteral("report_products"));
}

TEST(ProductRankRules, ColoursByRank) {
    EXPECT_TRUE(medalColors(1).first.isValid());
    EXPECT_TRUE(medalColors(3).first.isValid());
    EXPECT_FALSE(medalColors(4).first.isValid());
    EXPECT_EQ(rankBarColor(4).alpha(), 77);
    EXPECT_EQ(rankBarColor(5).alpha(), 64);
    EXPECT_EQ(rankBarColor(9).alpha(), 64);
    EXPECT_EQ(rankBarColor(1), AppColors::color(AppColors::revenue::gold));
    // The largest quantity here is 0.5, yet the result is 1.0: small quantities do not pull the
    // scale below one.
    EXPECT_EQ(largestQuantity({0.5, 0.2}), 1.0);
}

TEST_F(ProductTabTest, EmptyPeriodHasNoPills) {
    // Replaces the fixture's fetcher before the tab exists, so the first load is already empty.
    // Without categories even the "Tất cả" pill is left out.
    ProductSalesTab::fetcherForTests() = [](ReportRange, std::optional<QString>) -> QCoro::Task<ProductLoad> {
        co_return ProductLoad{};
    };
    reports_tabs::TabWindow<ProductSalesTab> w({420, 700});
    ASSERT_TRUE(w.waitContent());
    EXPECT_FALSE(pill(w.tab, "Tất cả"));
    EXPECT_EQ(shownTexts(w.tab, QStringLiteral("emptyMessage")), QStringList{"Chưa có đơn hàng nào kỳ này"});
    testsupport::saveScreenshot(w.window.get(), QStringLiteral("report_products_empty"));
}
