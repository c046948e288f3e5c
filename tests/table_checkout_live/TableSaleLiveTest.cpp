// The table sale against a real back end: every row of one sale, stock and loyalty effects, the day's numbers,
// and the voucher and points limits.
#include "CheckoutWorld.h"

using namespace checkoutlive;

namespace {

// Makes one table sale at a time through checkout() and compares the rows it leaves with exact
// expected values. A test adds lines to the open session, builds a request with the items total,
// adjusts customer, voucher, points or surcharge, and then queries orders, items, income, customer
// and stock. A sale closes its session, so a test that sells twice has to open a new one in
// between. Expected rows are written as JSON text and parsed here, so the comparison is between
// values and the layout of the text does not matter.
Json parsed(const QString &text) { return Json::parse(text.toStdString()); }

} // namespace

TEST_F(CheckoutLive, ASaleWritesTheOrderMergedItemsSurchargeIncomeAndClosesTheTable) {
    // The cost of 8,000 is expected again as cost_price on the order item. The flan has no cost
    // given and its item shows 0.
    const QString tra = product(QStringLiteral("Trà đào"), 10, QStringLiteral("8000"));
    const QString banh = product(QStringLiteral("Bánh flan"), 10);
    // One waiting and one done line of the same tea merge into one order item; a cancelled line counts nowhere.
    line({.product = tra, .name = QStringLiteral("Trà đào")});
    line({.product = banh, .name = QStringLiteral("Bánh flan"), .price = 90000});
    line({.product = tra, .name = QStringLiteral("Trà đào"), .status = QStringLiteral("xong")});
    // If this cancelled line counted, the tea item would show 7 instead of 2 and the tea stock
    // would end at 3 instead of 8.
    line({.product = tra, .name = QStringLiteral("Trà đào"), .quantity = QStringLiteral("5"),
          .status = QStringLiteral("huy")});
    const QString k = customer();
    // The request carries the items total without the surcharge: 45,000 + 90,000 + 45,000 =
    // 180,000, the cancelled line left out.
    TableCheckoutRequest r = request(180000);
    r.customerId = k;
    r.surcharge = 20000;

    const TableSale sale = checkout(r);
    const QString number = QStringLiteral("VL-") + today() + QStringLiteral("-001");
    EXPECT_TRUE(sale.created);
    EXPECT_EQ(sale.orderNumber, number);
    // 180,000 for the items plus the 20,000 surcharge.
    EXPECT_EQ(sale.total, 200000);
    EXPECT_EQ(sale.pointsEarned, 20); // "loyalty_rate" missing: 10,000 đ a point, surcharge included

    // The casts to float8 let the money columns compare as plain numbers with the JSON below. The
    // subtotal on the order is 200,000, so it includes the surcharge, which the note also spells
    // out.
    EXPECT_EQ(query(QStringLiteral("SELECT order_number, subtotal::float8 AS subtotal, discount::float8 AS discount,"
                                   " total::float8 AS total, total_amount::float8 AS total_amount, payment_method,"
                                   " loyalty_pts_earned::float8 AS earned, loyalty_pts_used::float8 AS used, status,"
                                   " source_type, source_id, note, customer_name, staff_id IS NOT NULL AS staff"
                                   " FROM public.orders WHERE id = $1"),
                    {r.orderId})[0],
              parsed(QStringLiteral(R"({"order_number":"%1","subtotal":200000,"discount":0,"total":200000,
                  "total_amount":200000,"payment_method":"cash","earned":20,"used":0,"status":"completed",
                  "source_type":"ban","source_id":"%2","note":"[Phí dịch vụ/ship: 20.000 đ]",
                  "customer_name":"Lan Anh","staff":true})")
                         .arg(number, table)));
    // The two tea lines become one item of 2 × 45,000 = 90,000. The surcharge is an item of its
    // own without a product; false sorts before true, so it comes last among rows with the same
    // time.
    EXPECT_EQ(query(QStringLiteral("SELECT name, product_name, qty, quantity::float8 AS quantity,"
                                   " unit_price::float8 AS price, cost_price::float8 AS cost,"
                                   " subtotal::float8 AS subtotal, product_id IS NULL AS surcharge"
                                   " FROM public.order_items WHERE order_id = $1 ORDER BY created_at, surcharge,"
                                   " subtotal"),
                    {r.orderId}),
              parsed(QStringLiteral(R"([
        {"name":"Trà đào","product_name":"Trà đào","qty":2,"quantity":2,"price":45000,"cost":8000,"subtotal":90000,
         "surcharge":false},
        {"name":"Bánh flan","product_name":"Bánh flan","qty":1,"quantity":1,"price":90000,"cost":0,"subtotal":90000,
         "surcharge":false},
        {"name":"Phí dịch vụ / Ship","product_name":"Phí dịch vụ / Ship","qty":1,"quantity":1,"price":20000,"cost":0,
         "subtotal":20000,"surcharge":true}])")));
    // The order's staff_id has to lead to a staff row carrying Alice's name and role, not merely
    // be filled.
    EXPECT_EQ(scalar(QStringLiteral("SELECT s.name || '/' || s.role FROM public.staff_members s JOIN public.orders o"
                                    " ON o.staff_id = s.id WHERE o.id = $1"),
                     {r.orderId}),
              QStringLiteral("Alice/owner"));
    // The income is the order total with the surcharge, once; the table is free with the same amount.
    EXPECT_EQ(query(QStringLiteral("SELECT amount::float8 AS amount, description, fund_type, is_auto"
                                   " FROM public.finance_records WHERE reference_id = $1"),
                    {r.orderId}),
              parsed(QStringLiteral(R"([{"amount":200000,"description":"Doanh thu bàn %1","fund_type":"cash",
                  "is_auto":true}])")
                         .arg(number)));
    EXPECT_EQ(sessionStatus(), QStringLiteral("closed/200000"));
    // Spending grows by the 180,000 of items, while the 20 points are counted on 200,000: the
    // surcharge earns points but is not part of total_spent.
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || total_spent || '/' || visit_count FROM"
                                    " public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("20/180000/1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT note || ' ' || pts_earned || ' ' || pts_used FROM"
                                    " public.loyalty_transactions WHERE order_id = $1"),
                     {r.orderId}),
              QStringLiteral("Ban %1 20 0").arg(number));
    // 10 − 2 for the tea and 10 − 1 for the flan.
    EXPECT_EQ(stockOf(tra), 8);
    EXPECT_EQ(stockOf(banh), 9);
}

TEST_F(CheckoutLive, StockFollowsEachLineItsRecipeAndItsToppings) {
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    const QString latte = product(QStringLiteral("Latte"), 7);
    const QString sua = product(QStringLiteral("Sữa tươi"), 1000, QStringLiteral("null"), QStringLiteral("gram"));
    const QString tranChau = product(QStringLiteral("Trân châu"), 50);
    const QString thach = product(QStringLiteral("Thạch"), 50);
    // One latte uses 150 of the milk, which is stocked in grams. The latte has a stock of its own,
    // 7, to show that a product with a recipe leaves its own count alone.
    recipe(latte, sua, 150);
    const QString gone = testsupport::newUuid(); // a product removed since the line was added
    line({.product = tra, .name = QStringLiteral("Trà đào"), .quantity = QStringLiteral("2")});
    // The modifiers cover three cases: a topping with count 2, a topping with count 0, and an
    // entry of type "modifier" that reuses the second topping's id. Only the first may move stock,
    // so the type matters as well as the id.
    line({.product = latte, .name = QStringLiteral("Latte"),
          .modifiers = QStringLiteral(R"([{"type":"topping","id":"%1","qty":2,"name":"Trân châu"},)"
                                      R"({"type":"topping","id":"%2","qty":0,"name":"Thạch"},)"
                                      R"({"type":"modifier","id":"%2","name":"Ít đá"}])")
                           .arg(tranChau, thach)});
    line({.product = gone, .name = QStringLiteral("Món cũ")});
    // Four portions at the default 45,000: two teas, one latte and the removed product, which is
    // still charged.
    TableCheckoutRequest r = request(180000);
    const TableSale sale = checkout(r);

    EXPECT_EQ(stockOf(tra), 8);
    EXPECT_EQ(stockOf(latte), 7); // through its recipe only
    // 1000 − 150 = 850 for the milk, and below it 50 − 2 = 48 for the topping.
    EXPECT_EQ(stockOf(sua), 850);
    EXPECT_EQ(stockOf(tranChau), 48);
    EXPECT_EQ(stockOf(thach), 50); // a topping count of 0 takes nothing
    // Three movements and no more: none for the latte itself, the zero topping or the removed
    // product. The recipe movement has no reference_id and names the order in its note, unlike the
    // other two. The literal needs the j delimiter because the notes contain a bracket followed by
    // a quote, which would end a plain raw string.
    EXPECT_EQ(query(QStringLiteral("SELECT p.name, m.delta::float8 AS delta, m.note, m.reference_id FROM"
                                   " public.stock_movements m JOIN public.products p ON p.id = m.product_id"
                                   " WHERE m.store_id = $1 ORDER BY p.name"),
                    {store}),
              parsed(QStringLiteral(R"j([
        {"name":"Sữa tươi","delta":-150,"note":"Bàn \"Bàn 5\" bán \"Latte\" × 1 (Đơn %1)","reference_id":null},
        {"name":"Trà đào","delta":-2,"note":"Bán bàn %1","reference_id":"%2"},
        {"name":"Trân châu","delta":-2,"note":"Topping \"Trân châu\" (Đơn %1)","reference_id":"%2"}])j")
                         .arg(sale.orderNumber, r.orderId)));
    // A line whose product no longer exists moves no stock, but its order item is written and
    // keeps the old id.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = $1"), {gone}), 0);
    EXPECT_EQ(count(QStringLiteral("order_items"), QStringLiteral("product_id = $1"), {gone}), 1);
}

TEST_F(CheckoutLive, LoyaltyStampsFundsAndTheLoyaltyRowFollowEachSale) {
    struct Case {
        const char *name;
        const char *method;
        bool withCustomer;
        double points;  // the customer's before
        int stamps;     // the customer's before
        int used;
        double price;   // one line
        const char *fund;
        const char *customerAfter; // points/stamps/stamp total/visits
        const char *loyaltyNote;   // "" when no loyalty row
    };
    // First case: 9 stamps plus 1 restart the count at 0 while the stamp total rises to 1, and
    // 5,000 đ is too little for a point. Second case: 50 points take 50,000 off 55,000, the
    // remaining 5,000 earns nothing, and 100 − 50 leaves 50. Transfer and card go to the "bank"
    // fund, cash to "cash".
    const Case cases[] = {
        {"nine stamps restart, no points moved", "transfer", true, 0, 9, 0, 5000, "bank", "0/0/1/1", ""},
        {"three stamps go to four, 50 points used", "card", true, 100, 3, 50, 55000, "bank", "50/4/1/1",
         "Ban %1 (dùng 50 điểm giảm giá) 0 50"},
        {"no customer", "cash", false, 0, 0, 0, 45000, "cash", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing addresses finds the first case, which uses the session the fixture opened.
        // This works because c is a reference into the array; a copy would have another address.
        if (&c != cases) session = openSession(); // the one before is paid
        line({.price = c.price});
        const QString k = c.withCustomer ? customer(c.points, c.stamps) : QString();
        TableCheckoutRequest r = request(c.price);
        r.paymentMethod = QString::fromLatin1(c.method);
        if (c.withCustomer) r.customerId = k;
        r.pointsUsed = c.used;
        const TableSale sale = checkout(r);
        EXPECT_EQ(scalar(QStringLiteral("SELECT fund_type FROM public.finance_records WHERE reference_id = $1"),
                         {r.orderId}),
                  QString::fromLatin1(c.fund));
        if (c.withCustomer) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || stamp_count || '/' || stamp_total || '/' ||"
                                            " visit_count FROM public.customers WHERE id = $1"),
                             {k}),
                      QString::fromUtf8(c.customerAfter));
        }
        // string_agg gives NULL when there are no rows, and coalesce turns that into the empty
        // text expected for sales without a loyalty row.
        EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(string_agg(note || ' ' || pts_earned || ' ' || pts_used,"
                                        " ';'), '') FROM public.loyalty_transactions WHERE order_id = $1"),
                         {r.orderId}),
                  *c.loyaltyNote ? QString::fromUtf8(c.loyaltyNote).arg(sale.orderNumber) : QString());
    }
    // Over the three sales, only the one that used points leaves a loyalty row. The first has a
    // customer, but no points moved.
    EXPECT_EQ(count(QStringLiteral("loyalty_transactions"), QStringLiteral("store_id = $1"), {store}), 1);
}

TEST_F(CheckoutLive, OrderNumbersStartAt001AndGrowPastThreeDigits) {
    line({});
    EXPECT_EQ(checkout(request(45000)).orderNumber, QStringLiteral("VL-") + today() + QStringLiteral("-001"));
    // The counter row exists once the first sale is made, so the update has to follow it. From 999
    // the next number is 1000, which must appear with its four digits uncut.
    be->query(QStringLiteral("UPDATE private.order_number_counters SET last_number = 999 WHERE store_id = $1"
                             " RETURNING last_number"),
              {store});
    session = openSession();
    line({});
    EXPECT_EQ(checkout(request(45000)).orderNumber, QStringLiteral("VL-") + today() + QStringLiteral("-1000"));
}

// The voucher is applied first: 100,000 − 80,000 leaves 20,000, which takes 20 points at 1,000 đ
// each. The items are then fully discounted, and the surcharge of 10,000 stays outside the limit
// as the amount to pay.
TEST_F(CheckoutLive, VoucherAndPointsNeverExceedTheItemsTotal) {
    line({.price = 100000});
    coupon(QStringLiteral("GIAM80"), QStringLiteral("fixed"), 80000);
    const QString k = customer(400);
    TableCheckoutRequest r = request(100000);
    r.customerId = k;
    r.couponCode = QStringLiteral("GIAM80");
    r.pointsUsed = 400; // only 20 fit in what the voucher leaves
    r.surcharge = 10000;
    const TableSale sale = checkout(r);
    EXPECT_EQ(sale.discount, 100000);
    EXPECT_EQ(sale.pointsUsed, 20);
    EXPECT_EQ(sale.total, 10000);
    // The note names the voucher and the surcharge, but not the points used.
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.orders WHERE id = $1"), {r.orderId}),
              QStringLiteral("[Voucher: GIAM80] [Phí dịch vụ/ship: 10.000 đ]"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts FROM public.customers WHERE id = $1"), {k}),
              QStringLiteral("381")); // 400 − 20 + 1 earned on 10,000 đ
}

// A stored "0" is treated like a missing setting. Taken literally, a point would be worth nothing
// when redeemed, and 0 đ a point is no usable rate for earning.
TEST_F(CheckoutLive, RatesOfZeroTakeTheirDefaults) {
    setting(QStringLiteral("loyalty_redeem_rate"), QStringLiteral("0"));
    setting(QStringLiteral("loyalty_rate"), QStringLiteral("0"));
    line({.price = 50000});
    const QString k = customer(10);
    TableCheckoutRequest r = request(50000);
    r.customerId = k;
    r.pointsUsed = 10;
    const TableSale sale = checkout(r);
    EXPECT_EQ(sale.discount, 10000); // 10 points at 1,000 đ
    EXPECT_EQ(sale.pointsEarned, 4); // 40,000 đ at 10,000 đ a point
}
