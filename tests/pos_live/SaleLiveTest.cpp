// The counter sale against a real back end: every row of one sale, all or nothing, retries, the day's numbers,
// concurrent devices, vouchers and other stores.
#include "PosLiveFixture.h"

#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "platform/backend/BackendError.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "support/NavigatorWindow.h"
#include "support/RelayedClient.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

using namespace app;
using namespace poslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The local day as it stands in the middle of an order number, such as VL-20310520-001.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

} // namespace

// One sale takes a voucher, points, a recipe and both wallet balances at once, and the rows it
// left are then read back table by table.
TEST_F(PosLive, ASaleWritesOrderItemsStockIncomeLoyaltyAndWalletTogether) {
    const ProductModel tra = product({.name = QStringLiteral("Trà đào"), .price = 25000, .stock = 10});
    // An ingredient: priced at 0 and counted in grams, it leaves stock here through the latte's
    // recipe, 150 g a cup.
    const ProductModel sua = product(
        {.name = QStringLiteral("Sữa tươi"), .price = 0, .cost = 20, .stock = 1000, .unit = QStringLiteral("gram")});
    const ProductModel latte = product({.name = QStringLiteral("Latte"), .price = 45000, .stock = 7});
    recipe(latte, sua.id, 150);
    const QString k = customer(500, 110000, 20000);
    const QString c = coupon(QStringLiteral("GIAM10K"), QStringLiteral("fixed"), 10000, 50000);

    cart().addProduct(tra, 2.5);
    // The note gives this tea a line of its own, so order_items ends with three rows and the tea
    // with two stock movements.
    cart().addProductWithNote(tra, QStringLiteral("ít đá"), 1);
    cart().addProduct(latte);
    // The last two arguments are the bonus and then the real balance, the other way round from
    // customer(); 15 is the percentage of the sale that the bonus pays.
    cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 500, 20000, 110000);
    cart().applyCoupon(couponModel(c));
    // One point pays 1 đ, so this takes 500 off after the voucher's 10,000.
    cart().setLoyaltyPtsUsed(500);
    cart().setOrderNote(QStringLiteral("Mang đi"));
    cart().setPaymentMethod(QStringLiteral("wallet"));
    // 62,500 + 25,000 + 45,000 = 132,500; − 10,000 − 500 = 122,000; the bonus pays 15 % (18,300).
    EXPECT_EQ(cartState().total(), 122000);
    const CompletedSale done = checkout();

    EXPECT_TRUE(done.created);
    const QString number = QStringLiteral("VL-") + today() + QStringLiteral("-001");
    EXPECT_EQ(done.order.orderNumber, number);
    EXPECT_EQ(done.order.totalAmount, 122000);
    // 122,000 at one point per 10,000 đ is 12.2, and the fraction is dropped.
    EXPECT_EQ(done.order.loyaltyPtsEarned, 12);
    ASSERT_TRUE(done.wallet);
    // 15 % of 122,000 is 18,300, within the 20,000 bonus; the real balance pays the other 103,700.
    // That leaves 1,700 bonus and 6,300 real, checked on the customer's row below.
    EXPECT_EQ(done.wallet->bonusUsed, 18300);
    EXPECT_EQ(done.wallet->realUsed, 103700);
    EXPECT_TRUE(cartState().isEmpty());
    EXPECT_EQ(cartState().customerId, std::nullopt);

    const QString id = done.order.id;
    // discount holds the voucher alone: 132,500 − 10,000 − 500 points = 122,000, with the points
    // in a column of their own. The voucher's code is joined to the cashier's note.
    EXPECT_EQ(be->query(QStringLiteral("SELECT order_number, customer_name, subtotal::float8 AS subtotal,"
                                       " discount::float8 AS discount, total::float8 AS total,"
                                       " total_amount::float8 AS total_amount, payment_method,"
                                       " loyalty_pts_earned::float8 AS earned, loyalty_pts_used::float8 AS used,"
                                       " status, source_type, note, receipt_printed, staff_id IS NOT NULL AS staff"
                                       " FROM public.orders WHERE id = $1"),
                        {id})[0],
              Json::parse(QStringLiteral(R"({"order_number":"%1","customer_name":"Lan Anh","subtotal":132500,
                  "discount":10000,"total":122000,"total_amount":122000,"payment_method":"wallet","earned":12,
                  "used":500,"status":"completed","source_type":"pos","note":"Mang đi | [Voucher: GIAM10K]",
                  "receipt_printed":false,"staff":true})")
                              .arg(number)
                              .toStdString()));
    // qty has the whole number 2 where quantity has 2.5, and the subtotal follows quantity (2.5 ×
    // 25,000 = 62,500). The three subtotals differ, so the sort gives one fixed order.
    EXPECT_EQ(be->query(QStringLiteral("SELECT name, product_name, qty, quantity::float8 AS quantity,"
                                       " unit_price::float8 AS price, cost_price::float8 AS cost,"
                                       " subtotal::float8 AS subtotal FROM public.order_items WHERE order_id = $1"
                                       " ORDER BY subtotal DESC"),
                        {id}),
              Json::parse(R"([
        {"name":"Trà đào","product_name":"Trà đào","qty":2,"quantity":2.5,"price":25000,"cost":8000,"subtotal":62500},
        {"name":"Latte","product_name":"Latte","qty":1,"quantity":1,"price":45000,"cost":8000,"subtotal":45000},
        {"name":"Trà đào","product_name":"Trà đào","qty":1,"quantity":1,"price":25000,"cost":8000,"subtotal":25000}])"));
    // The cashier's staff row from the token.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name || '/' || role FROM public.staff_members s JOIN public.orders o"
                                    " ON o.staff_id = s.id WHERE o.id = $1"),
                     {id}),
              QStringLiteral("Alice/owner"));

    // Stock: two "sale" movements of the tea, the latte's ingredients only.
    EXPECT_EQ(stockOf(tra.id), 6.5);
    // A product with a recipe keeps its own count; the sale takes its ingredients instead.
    EXPECT_EQ(stockOf(latte.id), 7);
    EXPECT_EQ(stockOf(sua.id), 850);
    // One movement per cart line, not one per product: −2.5 and −1, both tied to the order by
    // reference_id.
    EXPECT_EQ(be->query(QStringLiteral("SELECT delta::float8 AS delta, note, reference_id FROM public.stock_movements"
                                       " WHERE product_id = $1 ORDER BY delta"),
                        {tra.id}),
              Json::parse(QStringLiteral(R"([{"delta":-2.5,"note":"Bán hàng #%1","reference_id":"%2"},
                                             {"delta":-1,"note":"Bán hàng #%1","reference_id":"%2"}])")
                              .arg(number, id)
                              .toStdString()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.stock_movements WHERE product_id = $1"), {sua.id}),
              QStringLiteral("POS bán \"Latte\" × 1 (Đơn %1)").arg(number));
    // No cash-book row: the wallet paid it all (its top-up was the income), and the ingredients' cost is none.
    EXPECT_EQ(count("finance_records", "reference_id = $1", {id}), 0);
    // Points: 500 − 500 + 12; spend and one visit; the loyalty row; the wallet's two movements.
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || total_spent || '/' || visit_count || '/' ||"
                                    " real_balance || '/' || bonus_balance FROM public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("12/122000/1/6300/1700"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT note || ' ' || pts_earned || ' ' || pts_used FROM public.loyalty_transactions"
                              " WHERE order_id = $1"),
               {id}),
        QStringLiteral("Mua hàng #%1 12 500").arg(number));
    // One movement for the bonus part and one for the real part; the retried sale in the next but
    // one test has no bonus and writes a single one.
    EXPECT_EQ(count("balance_transactions", "order_id = $1", {id}), 2);
}

// Makes the sale fail after its other writes and checks that they are undone together, then sells
// the same cart again.
TEST_F(PosLive, AFailureAtTheLastWriteLeavesNothingAndTheCartReady) {
    const ProductModel tra = product({.stock = 10});
    const QString k = customer(100, 500000);
    // The wallet's movement is the last write of a wallet sale: refuse it once.
    be->exec(QStringLiteral("CREATE FUNCTION public.t_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                            " RAISE EXCEPTION 'boom'; END $$;"
                            " CREATE TRIGGER t_refuse BEFORE INSERT ON public.balance_transactions FOR EACH ROW"
                            " EXECUTE FUNCTION public.t_refuse();"));
    // 50,000 less 100 points is 49,900, well within the 500,000 real balance, so the wallet itself
    // gives no reason to refuse this sale.
    cart().addProduct(tra, 2);
    cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 100, 0, 500000);
    cart().setLoyaltyPtsUsed(100);
    cart().setPaymentMethod(QStringLiteral("wallet"));
    EXPECT_FALSE(failureText(cart().checkout(repo)).isEmpty());
    // The trigger sits on the table itself, so it goes at once: the second checkout below has to
    // write there.
    be->exec(QStringLiteral("DROP TRIGGER t_refuse ON public.balance_transactions; DROP FUNCTION public.t_refuse();"));

    // staff_members is in the list because the seller's staff row is made by the sale and has to
    // be undone with it.
    for (const char *table : {"orders", "order_items", "stock_movements", "finance_records", "loyalty_transactions",
                              "balance_transactions", "staff_members"})
        EXPECT_EQ(count(table, "store_id = $1", {store}), 0) << table;
    EXPECT_EQ(stockOf(tra.id), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || real_balance || '/' || visit_count"
                                    " FROM public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("100/500000/0"));
    // The cart keeps everything but the order id (nothing was written); the next sale gets the day's first number.
    const CartState kept = cartState();
    EXPECT_FALSE(kept.isProcessing);
    EXPECT_EQ(kept.lines.size(), 1);
    EXPECT_EQ(kept.loyaltyPtsUsed, 100);
    // The server answered with a refusal, so the outcome is known: no id is held for a retry and
    // the cart is not marked.
    EXPECT_FALSE(kept.pendingOrderId);
    EXPECT_FALSE(kept.outcomeUnknown);
    // The same cart sells now, points and wallet included; number 001 shows that the failed
    // attempt used up none.
    const CompletedSale done = checkout();
    EXPECT_TRUE(done.created);
    EXPECT_TRUE(done.order.orderNumber.endsWith(QStringLiteral("-001")));
}

// A sale can be stored while its answer gets lost. The cart then keeps the order id, and
// confirming again under that id must return the stored sale instead of writing a second one.
TEST_F(PosLive, ARetryAfterALostAnswerWritesTheSaleOnce) {
    const ProductModel tra = product({.stock = 10});
    const QString k = customer(0, 100000);
    testsupport::RelayedClient relayed(people.carolToken, store); // this device, as long as the test runs
    testsupport::TcpProxy &proxy = relayed.proxy;
    cart().addProduct(tra, 3);
    cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 0, 0, 100000);
    cart().setPaymentMethod(QStringLiteral("wallet"));

    // Requests still pass through the proxy; it is the answers that go missing, so the sale is
    // stored while the cart sees a failure.
    proxy.setLosingAnswers(true);
    const QString lost = failureText(cart().checkout(repo));
    EXPECT_FALSE(lost.isEmpty());
    EXPECT_GE(proxy.lostAnswers(), 1);
    // The id is held without an answer from the server, which is what lets the retry name the same
    // order. The ASSERT guards the dereference below.
    ASSERT_TRUE(cartState().pendingOrderId);
    const QString id = *cartState().pendingOrderId;
    EXPECT_EQ(count("orders", "id = $1", {id}), 1); // it did land
    EXPECT_EQ(cartState().lines.size(), 1);         // … yet the cart could not know

    proxy.setLosingAnswers(false);
    const CompletedSale again = checkout();
    // created is false for a sale that was already stored, though the answer still carries its
    // order and its wallet split.
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.order.id, id);
    ASSERT_TRUE(again.wallet);
    EXPECT_EQ(again.wallet->realUsed, 75000);
    EXPECT_TRUE(cartState().isEmpty());
    // Two confirms, one sale: 10 − 3 teas leaves 7, and 100,000 − 75,000 leaves 25,000 with a
    // single visit.
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);
    EXPECT_EQ(count("stock_movements", "reference_id = $1", {id}), 1);
    EXPECT_EQ(count("finance_records", "reference_id = $1", {id}), 0); // paid by the wallet
    EXPECT_EQ(count("loyalty_transactions", "order_id = $1", {id}), 1);
    EXPECT_EQ(count("balance_transactions", "order_id = $1", {id}), 1);
    EXPECT_EQ(stockOf(tra.id), 7);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT real_balance || '/' || visit_count FROM public.customers WHERE id = $1"), {k}),
        QStringLiteral("25000/1"));
}

// The same lost answer, but the cart changes before the second confirm. The stored order stands as
// it was written; what was added since stays in the cart and is sold under a new id.
TEST_F(PosLive, ACartEditedAfterALostAnswerShowsTheStoredOrderAndSellsTheRestApart) {
    const ProductModel tra = product({.stock = 10});
    const ProductModel caPhe = product({.name = QStringLiteral("Cà phê sữa"), .price = 30000, .stock = 10});
    testsupport::RelayedClient relayed(people.aliceToken, store); // this device, until its window has gone
    testsupport::TcpProxy &proxy = relayed.proxy;
    // PosLive::TearDown leaves this setting alone, so the test puts it back itself after its last
    // checkout.
    platform::ui::Motion::setInstant(true);
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    cart().addProduct(tra, 2);
    pos::CheckoutSheet::open(page);
    pos::CheckoutSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<pos::CheckoutSheet *>()) != nullptr; }));
    // Empty when the label is missing or hidden, so a wait on the text covers its visibility too.
    auto notice = [&] {
        auto *label = sheet->findChild<QLabel *>(QStringLiteral("saveNotice"));
        return label && label->isVisibleTo(sheet) ? label->text() : QString();
    };

    // The first confirm lands but its answer is lost: an error, and the cart is marked.
    proxy.loseAnswersTo("/rpc/complete_counter_sale");
    // The proxy now drops the answers to the sale call alone, not to other paths.
    sheet->confirmButton()->click();
    // Both parts matter: the mark says the outcome is open, and the cart has to be idle before the
    // sale can be confirmed again.
    ASSERT_TRUE(waitUntil([&] { return cartState().outcomeUnknown && !cartState().isProcessing; }));
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).startsWith(QStringLiteral("Lỗi: ")));
    EXPECT_TRUE(waitUntil([&] { return notice() == saleOutcomeUnknownText(); }));
    testsupport::saveScreenshot(&window, QStringLiteral("pos_checkout_outcome_unknown"));
    {
        // This panel is made after the failure, so its mark must come from the cart's state and
        // not from an event it saw. It is not shown, hence isVisibleTo() and not isVisible().
        pos::CartPanel panel(false);
        auto *mark = panel.findChild<QLabel *>(QStringLiteral("saveNotice"));
        ASSERT_TRUE(mark && mark->isVisibleTo(&panel));
        EXPECT_EQ(mark->text(), saleOutcomeUnknownText());
    }
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);
    const QString id = *cartState().pendingOrderId;

    // The cashier adds a coffee and one more tea, then confirms again.
    proxy.keepAnswers();
    cart().addProduct(caPhe);
    cart().addProduct(tra);
    // The cart is now worth 105,000 đ (3 teas, 1 coffee) but still carries the id of the stored
    // order of 2 teas, and the id decides: the answer is the stored 50,000 đ.
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->isStored(); })) << platform::ui::Snack::currentText(&window).toStdString();
    EXPECT_FALSE(sheet->isSuccess());
    const QString number = QStringLiteral("VL-") + today() + QStringLiteral("-001");
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("resultTitle"))->text(), QStringLiteral("Đơn đã được lưu trước đó"));
    // The number may appear later than isStored() turns true, hence a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return sheet->shownNumber() == number; }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("successNumber"))->text(),
              QStringLiteral("Đơn ") + number + QStringLiteral(" • 50.000 đ • Tiền mặt"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("storedLines"))->text(),
              QStringLiteral("2× Trà đào  50.000 đ\n\nCác món chưa có trong đơn này vẫn còn trong giỏ."));
    // The receipt is the stored order's: its one line and its total.
    ASSERT_TRUE(sheet->bill());
    ASSERT_EQ(sheet->bill()->items.size(), 1);
    EXPECT_EQ(sheet->bill()->items[0].name, QStringLiteral("Trà đào"));
    EXPECT_EQ(sheet->bill()->items[0].qty, 2);
    EXPECT_EQ(sheet->bill()->total, 50000);
    testsupport::saveScreenshot(&window, QStringLiteral("pos_checkout_stored_before"));

    // Only what the stored order did not sell stays in the cart, unmarked and under no order id.
    const CartState left = cartState();
    // 3 teas − 2 stored = 1; the coffee was not in that order, so its whole line stays.
    ASSERT_EQ(left.lines.size(), 2);
    EXPECT_EQ(left.lines[0].productId, tra.id);
    EXPECT_EQ(left.lines[0].quantity, 1);
    EXPECT_EQ(left.lines[1].productId, caPhe.id);
    EXPECT_FALSE(left.outcomeUnknown);
    // With the old id still set, the next checkout would get the stored order back once more.
    EXPECT_FALSE(left.pendingOrderId);
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);
    EXPECT_EQ(count("finance_records", "reference_id = $1", {id}), 1);
    EXPECT_EQ(stockOf(tra.id), 8);
    EXPECT_EQ(stockOf(caPhe.id), 10);

    // "Đơn mới", and the rest is sold as a second order.
    sheet->newOrderButton()->click();
    // The sheet may still be found in the window after the click; the discarded property marks one
    // that is done with.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<pos::CheckoutSheet *>() == nullptr ||
                                       window.findChild<pos::CheckoutSheet *>()->property("discarded").toBool(); }));
    const CompletedSale second = checkout();
    platform::ui::Motion::setInstant(false);
    EXPECT_TRUE(second.created);
    EXPECT_NE(second.order.id, id);
    EXPECT_EQ(second.order.orderNumber, QStringLiteral("VL-") + today() + QStringLiteral("-002"));
    // The rest alone: one tea at 25,000 and one coffee at 30,000.
    EXPECT_EQ(second.order.totalAmount, 55000);
    EXPECT_EQ(stockOf(tra.id), 7);
    EXPECT_EQ(stockOf(caPhe.id), 9);
    EXPECT_TRUE(cartState().isEmpty());
}

// Forty sales run at the same time against one store, one product and one customer. Lost updates
// would show in the stock and the balances, clashes in the list of order numbers.
TEST_F(PosLive, FortySalesFromTwoDevicesGetConsecutiveNumbersAndAddUp) {
    const ProductModel tra = product({.price = 20000, .stock = 100});
    const QString k = customer(0, 2000000);
    auto second = device(people.carolToken, store);
    // Builds the sale directly, since the cart holds one sale at a time. Odd ones are paid by
    // wallet and, in the loop below, go out from the second device.
    const auto saleOf = [&](int i) {
        CounterSale s;
        s.orderId = testsupport::newUuid();
        s.lines << CartLine{testsupport::newUuid(), tra.id, tra.name, 1, 20000, 0, {}, {}};
        s.customerId = k;
        s.paymentMethod = i % 2 ? QStringLiteral("wallet") : QStringLiteral("cash");
        // The server refuses a sale whose total it does not reach, so this has to equal 1 ×
        // 20,000.
        s.expectedTotal = 20000;
        s.soldAt = QDateTime::currentDateTimeUtc();
        return s;
    };
    int finished = 0, failed = 0;
    // The sale is taken by value so that it lives in the coroutine across the co_await. run itself
    // has to outlive the tasks, because its captures stay in the lambda object.
    const auto run = [&](platform::backend::BackendClient *client, CounterSale sale) -> QCoro::Task<> {
        try {
            const Json args = PosRepository::saleArguments(sale, store);
            const auto call = client->rpc(QStringLiteral("complete_counter_sale"), args);
            co_await call.execute();
        } catch (...) {
            // A failure is counted and not passed on, so finished still reaches 40 and the wait
            // below can end.
            ++failed;
        }
        ++finished;
    };
    std::vector<QCoro::Task<>> tasks;
    // A QCoro task starts as soon as it is made, so the calls are under way together before the
    // wait begins.
    for (int i = 0; i < 40; ++i) tasks.push_back(run(i % 2 ? second.get() : env.client(), saleOf(i)));
    ASSERT_TRUE(waitUntil([&] { return finished == 40; }, 60000));
    EXPECT_EQ(failed, 0);

    // Takes the last three digits in order: a gap or a repeat breaks the match with 001 to 040.
    const Json numbers = be->query(QStringLiteral("SELECT array_agg(right(order_number, 3) ORDER BY order_number) AS n"
                                                  " FROM public.orders WHERE store_id = $1"),
                                   {store});
    Json expected = Json::array();
    for (int i = 1; i <= 40; ++i) expected.push_back(QString::number(i).rightJustified(3, '0').toStdString());
    EXPECT_EQ(numbers[0]["n"], expected);
    EXPECT_EQ(stockOf(tra.id), 60);
    // 40 × 2 points, 40 × 20,000 spent and 40 visits; the 20 wallet sales take 400,000 of the
    // 2,000,000.
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || total_spent || '/' || visit_count || '/' ||"
                                    " real_balance FROM public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("80/800000/40/1600000"));
    // The income of the twenty cash sales; the wallet's twenty are no income.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(amount) FROM public.finance_records WHERE store_id = $1"), {store}),
              QStringLiteral("400000"));
}

TEST_F(PosLive, NumbersStartAgainAtLocalMidnight) {
    const ProductModel tra = product();
    const QDate day(2031, 5, 20);
    const auto sellAt = [&](QDateTime localTime) {
        // The clock stays set after sellAt returns, so it holds its own copy of the time; TearDown
        // removes it.
        PosRepository::setClockForTests([localTime] { return localTime.toUTC(); });
        cart().addProduct(tra);
        return checkout().order;
    };
    // In a zone ahead of UTC this sale falls on the day before in UTC: at UTC+7, 0:00 on 20 May is
    // 17:00 on 19 May. Numbers counted by the UTC day would fail here.
    EXPECT_EQ(sellAt(QDateTime(day, QTime(0, 0))).orderNumber, QStringLiteral("VL-20310520-001"));
    EXPECT_EQ(sellAt(QDateTime(day, QTime(23, 59))).orderNumber, QStringLiteral("VL-20310520-002"));
    const OrderModel next = sellAt(QDateTime(day.addDays(1), QTime(0, 5)));
    EXPECT_EQ(next.orderNumber, QStringLiteral("VL-20310521-001"));
    // The order carries the moment of the sale by the app's clock, not the time at which the
    // server stored it.
    EXPECT_EQ(next.createdInstant(), QDateTime(day.addDays(1), QTime(0, 5)).toUTC());
    EXPECT_EQ(scalar(QStringLiteral("SELECT store_day FROM public.orders WHERE id = $1"), {next.id}),
              store + QStringLiteral("/2031-05-21"));
}

// Four carts that must not be sold: the refusal has to carry the exact message, keep the cart and
// write no rows. The empty cart and the missing store follow apart, as they need their own
// preparation.
TEST_F(PosLive, TheServerRecomputesAndRefusesWhatNoLongerHolds) {
    const ProductModel tra = product({.price = 30000});
    const QString k = customer(1000, 10000);
    const QString c = coupon(QStringLiteral("MIN50"), QStringLiteral("percent"), 10, 50000);
    struct Case {
        const char *what;
        std::function<void()> prepare;
        QString message;
    };
    // The lambdas capture by reference: the c they use is the coupon id above, not the Case of the
    // loop below.
    const Case cases[] = {
        {"a total the server does not reach",
         [&] {
             cart().addProduct(tra);
             CartState s = cartState();
             s.discount = 5000; // not from a voucher
             // Written straight into the state, so the cart asks for 25,000 while the server works
             // out 30,000.
             cart().setState(s);
         },
         QStringLiteral("Tổng tiền đơn đã thay đổi (30.000 đ), vui lòng kiểm tra lại")},
        {"the voucher's minimum is no longer met",
         [&] {
             // Two at 30,000 reach the 50,000 minimum, so the voucher can be applied; taking one
             // away afterwards leaves 30,000.
             cart().addProduct(tra, 2);
             cart().applyCoupon(couponModel(c));
             cart().decreaseQtyByProductId(tra.id);
         },
         QStringLiteral("Đơn chưa đạt mức tối thiểu 50.000 đ của voucher \"MIN50\"")},
        {"the wallet is short",
         [&] {
             // 30,000 to pay against a real balance of 10,000 and no bonus.
             cart().addProduct(tra);
             cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 1000, 0, 10000);
             cart().setPaymentMethod(QStringLiteral("wallet"));
         },
         QStringLiteral("Số dư ví không đủ để thanh toán")},
        {"points spent elsewhere meanwhile",
         [&] {
             cart().addProduct(tra);
             // The cart is told of 5,000 points where the row has 1,000, as if it had been loaded
             // before they were spent.
             cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 5000, 0, 0);
             cart().setLoyaltyPtsUsed(5000);
         },
         QStringLiteral("Khách chỉ còn 1000 điểm, vui lòng kiểm tra lại")},
    };
    for (const Case &c : cases) {
        // A refused sale leaves its lines in the cart, so the next case has to start by clearing
        // them.
        cart().clearCart();
        c.prepare();
        EXPECT_EQ(failureText(cart().checkout(repo)), c.message) << c.what;
        EXPECT_FALSE(cartState().isProcessing);
        EXPECT_FALSE(cartState().isEmpty()) << c.what;
    }
    for (const char *table : {"orders", "stock_movements", "finance_records", "loyalty_transactions"})
        EXPECT_EQ(count(table, "store_id = $1", {store}), 0) << table;

    cart().clearCart();
    EXPECT_EQ(failureText(cart().checkout(repo)), QStringLiteral("Giỏ hàng trống"));
    actAs(people.aliceToken, std::nullopt);
    // The cart is filled again so that the missing store, and not an empty cart, is the reason for
    // the refusal.
    cart().addProduct(tra);
    EXPECT_EQ(failureText(cart().checkout(repo)), QStringLiteral("Chưa chọn quán"));
}

// The cart and the server work out the total separately; these prices and vouchers sit where
// rounding or a limit could part them.
TEST_F(PosLive, TheCartsTotalsAreTheServers) {
    const QString k = customer(1000000);
    struct Case {
        const char *what;
        double price, quantity;
        // Pasted into the INSERT below as three SQL values; empty means no voucher.
        QString couponSql; // type, value, cap
        double points;
    };
    // 12.5 % of 12,345 is 1,543.125 and 12.25 % of 1,000 is 122.5; 33.3333 % of 299,997 is about
    // 99,999, cut to 5,000; 0.333 × 29,999 is 9,989.667. The last two ask for more than is left:
    // 100,000 points against 40,000, and 50,000 off 30,000.
    const Case cases[] = {
        {"an odd percent", 12345, 1, QStringLiteral("'percent', 12.5, NULL"), 0},
        {"an exact half", 1000, 1, QStringLiteral("'percent', 12.25, NULL"), 0},
        {"a third capped", 99999, 3, QStringLiteral("'percent', 33.3333, 5000"), 0},
        {"two and a half units", 25000, 2.5, QString(), 0},
        {"a third of a unit", 29999, 0.333, QString(), 0},
        {"points over what the voucher leaves", 50000, 1, QStringLiteral("'fixed', 10000, NULL"), 100000},
        {"a fixed voucher above the subtotal", 30000, 1, QStringLiteral("'fixed', 50000, NULL"), 0},
    };
    for (const Case &c : cases) {
        const ProductModel p = product({.price = c.price});
        cart().clearCart();
        cart().addProduct(p, c.quantity);
        cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 1000000, 0, 0);
        if (!c.couponSql.isEmpty()) {
            // The voucher's code is K and the start of this new id, so the cases, which share a
            // store, do not share a code.
            const QString id = testsupport::newUuid();
            be->exec(QStringLiteral("INSERT INTO public.coupons (id, store_id, code, discount_type, value,"
                                    " max_discount_amount) VALUES ('%1', '%2', 'K%3', %4)")
                         .arg(id, store, id.left(6).toUpper(), c.couponSql));
            cart().applyCoupon(couponModel(id));
        }
        cart().setLoyaltyPtsUsed(c.points);
        // Total and discount are read before the checkout, which empties the cart on success.
        const double expected = cartState().total();
        const double discount = cartState().discount;
        const CompletedSale done = checkout();
        // Compared exactly, as both sides have to round alike. The server also refuses a total it
        // does not reach, so a difference could already end the test inside checkout().
        EXPECT_EQ(done.order.totalAmount, expected) << c.what;
        EXPECT_EQ(done.order.discount, discount) << c.what;
    }
}
