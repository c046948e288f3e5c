// The revenue and product tabs on their real reads: local day bounds, the neighbour's sales absent, the category,
// the payment methods of real sales against the cash book and the wallet.
#include "dashboard_live/DashboardLiveFixture.h"
#include "modules/finance/data/FinanceRepository.h"
#include "modules/finance/models/DateRange.h"
#include "modules/loyalty/data/LoyaltyRepository.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/data/PosRepository.h"
#include "modules/reports/products/ProductSalesTab.h"
#include "modules/reports/revenue/RevenueBarChart.h"
#include "modules/reports/revenue/RevenueReportTab.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using namespace app::reports;
using dashlive::localTime;
using dashlive::SeedOrder;
using testsupport::waitUntil;

namespace {

class RevenueTabsLive : public dashlive::DashboardLive {
protected:
    void SetUp() override {
        DashboardLive::SetUp();
        reportClock() = [this] { return now; };
    }
    void TearDown() override {
        reportClock() = nullptr;
        PosRepository::setClockForTests(nullptr);
        DashboardLive::TearDown();
    }
    // Shows `tab` in a window, loads it and waits for its answer.
    template <class Tab>
    Tab *open(QWidget &window) {
        window.resize(480, 1200);
        auto *col = new QVBoxLayout(&window);
        auto *tab = new Tab(&window);
        col->addWidget(tab);
        window.show();
        tab->reload();
        EXPECT_TRUE(waitUntil([&] { return tab->state() != ReportTab::State::loading; }));
        EXPECT_EQ(tab->state(), ReportTab::State::content) << tab->errorMessage().toStdString();
        return tab;
    }

    QDate today{2025, 3, 12};
    QDateTime now = localTime(today, 14, 30);
};

} // namespace

TEST_F(RevenueTabsLive, TodayIsTheLocalDayOfThisStore) {
    const QString lan = member(store, QStringLiteral("Lan"));
    order(store, {.amount = 100000, .staff = lan, .at = localTime(today, 0, 30)});
    order(store, {.amount = 250000, .method = QStringLiteral("transfer"), .staff = lan, .at = localTime(today, 9, 5)});
    order(store, {.amount = 70000, .at = localTime(today.addDays(-1), 23, 50)});
    order(neighbour, {.amount = 990000, .at = localTime(today, 9, 10)});

    QWidget window;
    auto *tab = open<RevenueReportTab>(window);
    EXPECT_EQ(tab->figures().revenue, 350000);
    EXPECT_EQ(tab->figures().orderCount, 2);
    ASSERT_EQ(tab->figures().cashiers.size(), 1);
    EXPECT_EQ(tab->figures().cashiers[0].name, "Lan");
    ASSERT_TRUE(tab->chart());
    const QList<ChartPoint> points = tab->chart()->points();
    ASSERT_EQ(points.size(), 15);
    EXPECT_EQ(points[0].value, 100000); // 00:30 local is hour 0 of today
    EXPECT_EQ(points[9].value, 250000);

    // The week: yesterday's sale on its own day, in the week's chart.
    auto *pills = tab->periodBar()->pills();
    QTest::mouseClick(pills, Qt::LeftButton, {}, pills->pillRect(ReportPeriod::week).center());
    ASSERT_TRUE(waitUntil([&] { return tab->heldPeriod() == ReportPeriod::week; }));
    ASSERT_EQ(tab->figures().days.size(), 3); // Monday 10 to today
    EXPECT_EQ(tab->figures().days[1].date, today.addDays(-1));
    EXPECT_EQ(tab->figures().days[1].revenue, 70000);
    EXPECT_EQ(tab->figures().days[2].revenue, 350000);
    EXPECT_EQ(tab->figures().revenue, 420000);
}

TEST_F(RevenueTabsLive, ProductsByCategory) {
    const QString coffee = product(store, QStringLiteral("Cà phê sữa"), QStringLiteral("Cà phê"));
    const QString tea = product(store, QStringLiteral("Trà đào"), QStringLiteral("Trà"));
    const QDateTime at = localTime(today, 8, 0);
    const QString o = order(store, {.amount = 115000, .at = at});
    item(store, o, coffee, QStringLiteral("Cà phê sữa"), QStringLiteral("Cà phê sữa"), 2, 60000, at);
    item(store, o, tea, QStringLiteral("Trà đào"), QStringLiteral("Trà đào"), 1, 55000, at);

    QWidget window;
    auto *tab = open<ProductSalesTab>(window);
    EXPECT_EQ(tab->held().categories, QStringList({"Cà phê", "Trà"}));
    ASSERT_EQ(tab->held().top.size(), 2);
    EXPECT_EQ(tab->held().top[0].name, "Cà phê sữa");

    tab->chooseCategory(QStringLiteral("Trà"));
    ASSERT_TRUE(
        waitUntil([&] { return tab->state() == ReportTab::State::content && tab->held().top.size() == 1; }));
    EXPECT_EQ(tab->held().top[0].name, "Trà đào");
    EXPECT_EQ(tab->category(), QStringLiteral("Trà"));
}

namespace {

QString squeezed(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// The text of a one-page PDF, without white space.
QString pdfText(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pageCount() > 0 ? squeezed(doc.getAllText(0).text()) : QString();
}

// The rows of the tab's "Theo phương thức thanh toán": label → amount.
QHash<QString, QString> paymentRows(QWidget *tab) {
    QCoreApplication::processEvents();
    QHash<QString, QString> rows;
    QWidget *section = tab->findChild<QWidget *>(QStringLiteral("paymentSection"));
    if (!section) return rows;
    for (QWidget *row : section->findChildren<QWidget *>(QStringLiteral("progressRow"))) {
        auto *label = row->findChild<QLabel *>(QStringLiteral("progressLabel"));
        auto *amount = row->findChild<QLabel *>(QStringLiteral("progressAmount"));
        if (label && amount) rows.insert(label->text(), amount->text());
    }
    return rows;
}

} // namespace

// Sales paid in cash, by transfer, by card and from a customer's wallet: the wallet is its own method, and cash,
// transfer and card are what the cash book took in, on the tab, in its printout and per day.
TEST_F(RevenueTabsLive, TheWalletIsItsOwnMethodAndTheOthersMatchTheCashBook) {
    PosRepository::setClockForTests([this] { return now; });
    auto product = [&](const QString &name, double price) {
        ProductModel m;
        m.id = be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, sell_price, stock_qty)"
                                         " VALUES ($1, $2, $3::numeric, 100) RETURNING id"),
                          {store, name, QString::number(price, 'f', 0)});
        m.name = name;
        m.sellPrice = price;
        m.stockQty = 100;
        return m;
    };
    auto &cart = env.container().notifier(cartProvider);
    auto repo = std::make_shared<PosRepository>();
    auto sell = [&](const ProductModel &p, const QString &method) {
        cart.addProduct(p);
        cart.setPaymentMethod(method);
        return testsupport::runSync(cart.checkout(repo)).order.id;
    };
    const QString guest = customer(store);
    testsupport::runSync(
        LoyaltyRepository().topUpWallet({testsupport::newUuid(), guest, QStringLiteral("Khách"), 100000, 0, {}}));
    cart.addProduct(product(QStringLiteral("Bánh mì gà"), 70000));
    cart.setCustomer(guest, QStringLiteral("Khách"), 15, {}, 0, 0, 100000);
    cart.setPaymentMethod(QStringLiteral("wallet"));
    const QString walletSale = testsupport::runSync(cart.checkout(repo)).order.id;
    sell(product(QStringLiteral("Cơm tấm"), 103500), QStringLiteral("transfer"));
    sell(product(QStringLiteral("Phở bò"), 45000), QStringLiteral("cash"));
    sell(product(QStringLiteral("Bún chả"), 20000), QStringLiteral("card"));
    PosRepository::setClockForTests(nullptr);

    // What the cash book took in on the day of the sales (the top-up, cash income of its own, is on the real
    // day) and what the wallet paid.
    const FinanceRepository books;
    const DateRange day = DateRange::today(now);
    const double cashBook = testsupport::runSync(books.getStats(store, day, QStringLiteral("cash"))).income;
    const double bank = testsupport::runSync(books.getStats(store, day, QStringLiteral("bank"))).income;
    const double walletPaid =
        be->scalar(QStringLiteral("SELECT sum(amount) FROM public.balance_transactions WHERE order_id = $1"
                                  " AND type IN ('spend_real', 'spend_bonus')"),
                   {walletSale})
            .toDouble();
    EXPECT_EQ(cashBook, 45000);
    EXPECT_EQ(bank, 123500);
    EXPECT_EQ(walletPaid, 70000);

    QWidget window;
    auto *tab = open<RevenueReportTab>(window);
    const RevenueFigures &f = tab->figures();
    EXPECT_EQ(f.revenue, 238500);
    EXPECT_EQ(f.cash, cashBook);
    EXPECT_EQ(f.transfer + f.card, bank);
    EXPECT_EQ(f.card, 20000);
    EXPECT_EQ(f.wallet, walletPaid);
    ASSERT_EQ(f.cashiers.size(), 1);
    ASSERT_TRUE(f.cashiers[0].split);
    EXPECT_EQ(f.cashiers[0].split->transfer, 103500);
    EXPECT_EQ(f.cashiers[0].split->wallet, 70000);
    const QHash<QString, QString> rows = paymentRows(tab);
    EXPECT_EQ(rows.value(QStringLiteral("💵 Tiền mặt")), QStringLiteral("45.000 đ"));
    EXPECT_EQ(rows.value(QStringLiteral("🏦 Chuyển khoản")), QStringLiteral("103.500 đ"));
    EXPECT_EQ(rows.value(QStringLiteral("💳 Thẻ ngân hàng")), QStringLiteral("20.000 đ"));
    EXPECT_EQ(rows.value(QStringLiteral("👛 Ví")), QStringLiteral("70.000 đ"));
    testsupport::saveScreenshot(&window, QStringLiteral("report_revenue_wallet_split"));

    // "In báo cáo" without a cashier printer: the print dialog gets the same split.
    QTest::mouseClick(tab->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return env.fake().printJobs.size() == 1; }, 20000));
    const QString pdf = pdfText(env.fake().printJobs[0].pdf);
    for (const char *line : {"Tiền mặt:45.000 đ", "Chuyển khoản:103.500 đ", "Thẻ ngân hàng:20.000 đ", "Ví:70.000 đ",
                             "Tiền mặt: 45.000 đ | CK: 103.500 đ | Ví: 70.000 đ"})
        EXPECT_TRUE(pdf.contains(squeezed(QString::fromUtf8(line)))) << line << "\n" << pdf.toStdString();

    // The week's day: cash, the bank's share and the wallet apart.
    auto *pills = tab->periodBar()->pills();
    QTest::mouseClick(pills, Qt::LeftButton, {}, pills->pillRect(ReportPeriod::week).center());
    ASSERT_TRUE(waitUntil([&] { return tab->heldPeriod() == ReportPeriod::week; }, 20000));
    ASSERT_EQ(tab->figures().days.size(), 3);
    const DayFigure &sales = tab->figures().days[2];
    EXPECT_EQ(sales.cash, cashBook);
    EXPECT_EQ(sales.nonCash, bank);
    EXPECT_EQ(sales.wallet, walletPaid);
}
