// The counter sale's money as the back end holds it: each line at the menu's price whatever a request names, a
// price changed since the line was made refused with the new price taken by the cart, a wallet sale booked as
// no second income, and no points without a customer (the customer field follows the cart).
#include "PosLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "modules/finance/data/FinanceRepository.h"
#include "modules/finance/models/DateRange.h"
#include "modules/loyalty/data/LoyaltyRepository.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/CustomerPickerRow.h"
#include "platform/backend/BackendError.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

using namespace app;
using namespace poslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The default 200 means that no BackendError was thrown. sellAs overwrites the fields on a refusal
// and otherwise leaves them as they start, so a status of 200 comes with an empty message and
// hint.
struct SaleAnswer {
    int status = 200;
    QString message;
    Json hint;
};

// Sends the sale straight to the RPC, past the cart and the checkout sheet, so a test can name a
// price the cart would not hold. The arguments still come from PosRepository::saleArguments, which
// keeps the request in the app's own shape. A BackendError becomes a value to compare; another
// kind of exception passes through to the test.
SaleAnswer sellAs(platform::backend::BackendClient *client, const CounterSale &sale, const QString &store) {
    SaleAnswer a;
    try {
        auto call = client->rpc(QStringLiteral("complete_counter_sale"), PosRepository::saleArguments(sale, store));
        runSync(call.execute());
    } catch (const platform::backend::BackendError &e) {
        a.status = e.status();
        a.message = e.message();
        a.hint = e.hint();
    }
    return a;
}

// The quantity is 1, so expectedTotal equals unitPrice and the request agrees with itself: a wrong
// price cannot show up as a wrong sum. productId is separate from p so that a line can carry a
// real dish's name with an id the menu lacks. Each call makes new order and line ids, so no case
// repeats an earlier order.
CounterSale oneLineSale(const ProductModel &p, double unitPrice, const QString &productId) {
    CounterSale s;
    s.orderId = testsupport::newUuid();
    s.lines << CartLine{testsupport::newUuid(), productId, p.name, 1, unitPrice, 0, {}, {}};
    s.expectedTotal = unitPrice;
    s.soldAt = QDateTime::currentDateTimeUtc();
    return s;
}

} // namespace

TEST_F(PosLive, HandMadeSalesPayTheMenuPriceOrNothing) {
    const ProductModel pho = product({.name = QStringLiteral("Phở bò"), .price = 50000, .stock = 10});
    // Dave joined with the default role (waiter: no checkout right).
    const QString dave = testsupport::newUuid();
    be->query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, 'Dave')"
                             " RETURNING id"),
              {dave, QStringLiteral("+8496%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999))});
    be->query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                             " RETURNING id"),
              {dave, store});
    const auto carol = device(people.carolToken, store);
    const auto daveDevice = device(be->mintUserToken(dave), store);
    // Serves twice: as the expected message, and as the mark by which the loop picks the cases
    // whose hint it also checks.
    const QString cheap =
        QStringLiteral("Giá món vừa thay đổi: \"Phở bò\" nay 50.000 đ. Vui lòng kiểm tra lại giỏ hàng.");
    struct Case {
        const char *what;
        // Borrowed pointer: carol and daveDevice own the clients and must outlive the table.
        platform::backend::BackendClient *who;
        double price;
        bool onTheMenu;
        int status;
        QString message;
    };
    // The two waiter rows fix the order of the checks. At 1,000 đ the waiter gets the price
    // refusal (409), and at the menu price the missing right (403), so the price is judged first.
    // A negative price is a malformed request (400), not a changed price (409).
    const Case cases[] = {
        {"the cashier, a 50,000 đ dish at 1,000 đ", carol.get(), 1000, true, 409, cheap},
        {"the cashier, a negative price", carol.get(), -50000, true, 400,
         QStringLiteral("Giá của \"Phở bò\" không hợp lệ")},
        {"the cashier, a dish the menu does not have", carol.get(), 50000, false, 409,
         QStringLiteral("Món \"Phở bò\" không còn trong thực đơn, vui lòng xoá khỏi giỏ hàng")},
        {"a waiter, 1,000 đ", daveDevice.get(), 1000, true, 409, cheap},
        {"a waiter, the menu price", daveDevice.get(), 50000, true, 403,
         QStringLiteral("Bạn không có quyền \"Thanh toán\".")},
    };
    for (const Case &c : cases) {
        // For the dish off the menu a fresh id replaces the product's, while the line keeps the
        // name "Phở bò", which the refusal then quotes.
        const CounterSale sale = oneLineSale(pho, c.price, c.onTheMenu ? pho.id : testsupport::newUuid());
        const SaleAnswer a = sellAs(c.who, sale, store);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.message, c.message) << c.what;
        if (c.message == cheap) {
            // The hint names the line and its price now: what the cart takes.
            const QHash<QString, double> prices = PosRepository::changedPrices(a.hint);
            // The map is keyed by line id, not product id. The 1,000 đ line must come back with
            // 50,000 and no other entry may be present.
            EXPECT_EQ(prices, (QHash<QString, double>{{sale.lines[0].lineId, 50000}})) << c.what;
        }
    }
    // Checked once for all five refusals, and before the fair sale below, which writes rows of its
    // own. A refusal that stored part of a sale would show here.
    for (const char *table : {"orders", "order_items", "stock_movements", "finance_records"})
        EXPECT_EQ(count(table, "store_id = $1", {store}), 0) << table;
    EXPECT_EQ(stockOf(pho.id), 10);

    // At the menu's price the cashier's own call goes through.
    const CounterSale fair = oneLineSale(pho, 50000, pho.id);
    EXPECT_EQ(sellAs(carol.get(), fair, store).status, 200);
    EXPECT_EQ(scalar(QStringLiteral("SELECT unit_price || '/' || total FROM public.order_items i JOIN public.orders o"
                                    " ON o.id = i.order_id WHERE o.id = $1"),
                     {fair.orderId}),
              QStringLiteral("50000/50000"));
}

TEST_F(PosLive, APriceChangedAfterTheLineWasMadeIsRefusedAndTheCartTakesIt) {
    const ProductModel pho = product({.name = QStringLiteral("Phở bò"), .price = 50000, .stock = 10});
    const ProductModel tra = product({.name = QStringLiteral("Trà đá"), .price = 5000, .stock = 10});
    platform::ui::Motion::setInstant(true);
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    // Two soups and one tea: 2 × 50,000 + 5,000 = 105,000, the figure expected on the confirm
    // button.
    cart().addProduct(pho, 2);
    cart().addProduct(tra);
    pos::CheckoutSheet::open(page);
    pos::CheckoutSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<pos::CheckoutSheet *>()) != nullptr; }));
    EXPECT_TRUE(sheet->confirmButton()->text().contains(QStringLiteral("105.000")));

    // The manager raises the soup while the cashier takes payment.
    be->exec(QStringLiteral("UPDATE public.products SET sell_price = 55000 WHERE id = '%1'").arg(pho.id));
    sheet->confirmButton()->click();
    // Both conditions are needed: isProcessing alone could already be false before the call has
    // started, and the snack is what tells that an answer arrived.
    ASSERT_TRUE(
        waitUntil([&] { return !cartState().isProcessing && !platform::ui::Snack::currentText(&window).isEmpty(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window),
              QStringLiteral("Lỗi: Giá món vừa thay đổi: \"Phở bò\" nay 55.000 đ. Vui lòng kiểm tra lại giỏ hàng."));
    // The line named in the hint takes the new price and the tea keeps its own: 2 × 55,000 + 5,000
    // = 115,000.
    EXPECT_EQ(cartState().lines[0].unitPrice, 55000);
    EXPECT_EQ(cartState().lines[1].unitPrice, 5000);
    EXPECT_EQ(cartState().total(), 115000);
    EXPECT_FALSE(cartState().pendingOrderId);
    // The button's text is waited for, since the sheet may redraw later than the cart state
    // changes.
    ASSERT_TRUE(waitUntil([&] { return sheet->confirmButton()->text().contains(QStringLiteral("115.000")); }));
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 0);
    testsupport::saveScreenshot(&window, QStringLiteral("pos_checkout_price_changed"));

    // Confirmed again at the price the sheet now shows.
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }))
        << platform::ui::Snack::currentText(&window).toStdString();
    platform::ui::Motion::setInstant(false);
    // The query names no order id and relies on the store having a single order, which holds
    // because the refused attempt stored none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT total FROM public.orders WHERE store_id = $1"), {store}),
              QStringLiteral("115000"));
}

TEST_F(PosLive, AWalletSaleIsNoSecondIncomeAndTheCashFundMatchesTheDrawer) {
    const ProductModel tra = product({.name = QStringLiteral("Trà đào"), .price = 29000, .stock = 10});
    const ProductModel banh = product({.name = QStringLiteral("Bánh flan"), .price = 10000, .stock = 10});
    const QString k = customer();
    // The store's package gives 10 % on 100,000 or more: the top-up's 20,000 bonus.
    be->exec(QStringLiteral("INSERT INTO public.topup_packages (id, store_id, name, min_amount, bonus_pct)"
                            " VALUES (gen_random_uuid(), '%1', 'Gói 100K', 100000, 10)")
                 .arg(store));
    const LoyaltyRepository loyalty;
    const WalletBalances topped =
        runSync(loyalty.topUpWallet({testsupport::newUuid(), k, QStringLiteral("Lan Anh"), 200000, 20000, 6}));
    EXPECT_EQ(topped.realBalance, 200000);

    // 29,000 from the wallet: its bonus pays 15 % (4,350), its real money the rest.
    cart().addProduct(tra);
    // The balances are handed to the cart as they stand after the top-up: 20,000 bonus, then
    // 200,000 real.
    cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 0, 20000, 200000);
    cart().setPaymentMethod(QStringLiteral("wallet"));
    const CompletedSale wallet = checkout();
    // An ASSERT, because the next line dereferences the optional wallet part.
    ASSERT_TRUE(wallet.wallet);
    EXPECT_EQ(wallet.wallet->realUsed + wallet.wallet->bonusUsed, 29000);
    // The same customer pays 10,000 in cash, someone else 10,000 by transfer.
    cart().addProduct(banh);
    // The balances the wallet sale should leave: 20,000 − 4,350 = 15,650 bonus and 200,000 −
    // 24,650 = 175,350 real. No payment method is set, and the record checked below must still be
    // cash, so "wallet" may not carry over from the previous sale.
    cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 0, 15650, 175350);
    const CompletedSale cash = checkout();
    cart().addProduct(banh);
    cart().setPaymentMethod(QStringLiteral("transfer"));
    const CompletedSale transfer = checkout();

    // The wallet's money was booked as income at the top-up, so spending it adds no finance
    // record.
    EXPECT_EQ(count("finance_records", "reference_id = $1", {wallet.order.id}), 0);
    // Sorting by fund_type puts bank before cash, so the comparison does not depend on the order
    // of the sales.
    EXPECT_EQ(be->query(QStringLiteral("SELECT amount::float8 AS amount, fund_type FROM public.finance_records"
                                       " WHERE reference_id IN ($1, $2) ORDER BY fund_type"),
                        {cash.order.id, transfer.order.id}),
              Json::parse(R"([{"amount":10000,"fund_type":"bank"},{"amount":10000,"fund_type":"cash"}])"));
    // The cash book reads what came in: the top-up and the cash sale in the drawer, the transfer at the bank.
    const FinanceRepository books;
    const DateRange today = DateRange::today(QDateTime::currentDateTime());
    // 200,000 topped up + 10,000 cash + 10,000 transfer. Counting the wallet sale would give
    // 249,000, and counting the bonus 240,000.
    EXPECT_EQ(runSync(books.getStats(store, today, std::nullopt)).income, 220000);
    EXPECT_EQ(runSync(books.getStats(store, today, QStringLiteral("cash"))).income, 210000);
    EXPECT_EQ(runSync(books.getStats(store, today, QStringLiteral("bank"))).income, 10000);
    // Proves the split that the sum realUsed + bonusUsed above leaves open, and that the cash sale
    // took nothing from the wallet.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT real_balance || '/' || bonus_balance FROM public.customers WHERE id = $1"), {k}),
        QStringLiteral("175350/15650"));
}

TEST_F(PosLive, AnOrderWithoutACustomerEarnsNoPointsAndTheFieldClearsWithTheCustomer) {
    const ProductModel tra = product({.name = QStringLiteral("Trà đào"), .price = 60000, .stock = 10});
    const QString k = customer(0, 0, 0);
    SessionData who;
    who.userId = people.alice;
    who.userName = QStringLiteral("Alice");
    who.storeId = store;
    env.container().notifier(sessionProvider).setSession(who);
    platform::ui::Motion::setInstant(true);
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *panel = new pos::CartPanel(false, page);
    layout->addWidget(panel);
    window.nav->push(page);
    QLineEdit *phone = panel->customerRow()->phoneField();

    // The customer found by phone, then a sale and "Đơn mới".
    cart().addProduct(tra);
    phone->setText(QStringLiteral("0901234567"));
    // Starts the lookup directly instead of through key events. The answer comes later, so the
    // sheet is opened once the cart holds the customer; otherwise the sale could go out without
    // one.
    panel->customerRow()->_lookup();
    ASSERT_TRUE(waitUntil([&] { return cartState().customerId == k; }));
    pos::CheckoutSheet::open(page);
    pos::CheckoutSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<pos::CheckoutSheet *>()) != nullptr; }));
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }))
        << platform::ui::Snack::currentText(&window).toStdString();
    // 60,000 đ earns 6 points. The later sales are of 60,000 and 120,000, so their zeros cannot
    // come from amounts too small to earn.
    EXPECT_EQ(sheet->bill()->pointsEarned, 6);
    sheet->newOrderButton()->click();
    // Read right after the click without waiting: the field and the cart's customer must both be
    // cleared by the time the click returns.
    EXPECT_EQ(phone->text(), QString());
    EXPECT_FALSE(cartState().customerId);
    testsupport::saveScreenshot(&window, QStringLiteral("pos_customer_field_after_new_order"));

    // The next orders have no customer: no points stored, no loyalty row.
    cart().addProduct(tra);
    const CompletedSale plain = checkout();
    cart().addProduct(tra, 2);
    const CompletedSale second = checkout();
    platform::ui::Motion::setInstant(false);
    EXPECT_EQ(plain.order.loyaltyPtsEarned, 0);
    EXPECT_EQ(second.order.loyaltyPtsEarned, 0);
    // coalesce is needed because a null customer_id would make the whole joined text null, and
    // string_agg skips nulls: the orders without a customer would vanish from the result instead
    // of reading "-:0".
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(coalesce(customer_id::text, '-') || ':' || loyalty_pts_earned,"
                                    " ',' ORDER BY order_number) FROM public.orders WHERE store_id = $1"),
                     {store}),
              k + QStringLiteral(":6,-:0,-:0"));
    EXPECT_EQ(count("loyalty_transactions", "store_id = $1", {store}), 1);
    // The customer started at 0 points, so 6 is the first sale's earning alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts FROM public.customers WHERE id = $1"), {k}),
              QStringLiteral("6"));
}
