// The checkout dialog's maths, the result it hands back, and the two bills of a table.
#include "modules/ban/checkout/CheckoutFigures.h"
#include "modules/ban/checkout/TableBills.h"
#include "modules/ban/checkout/TableCheckoutResult.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::ban;

namespace {

CouponModel voucher(const QString &type, double value, std::optional<double> cap = std::nullopt) {
    CouponModel c;
    c.code = QStringLiteral("GIAM");
    c.discountType = type;
    c.value = value;
    c.maxDiscountAmount = cap;
    return c;
}

ShownRow row(const QString &name, double price, double quantity, std::optional<QString> note = std::nullopt) {
    ShownRow r;
    r.item.productName = name;
    r.item.unitPrice = price;
    r.item.quantity = quantity;
    r.item.note = note;
    return r;
}

} // namespace

TEST(CheckoutFigures, QuickCashAmounts) {
    const struct {
        double due;
        QList<qint64> chips;
    } cases[] = {
        {95000, {95000, 100000, 200000, 500000}},
        {5000, {5000, 10000, 20000, 50000, 100000}}, // five chips: 200,000 and 500,000 left out
        {100000, {100000, 200000, 500000}},          // the due itself is not repeated
        {12345.6, {12345, 20000, 50000, 100000, 200000}},
        {0, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(quickCashAmounts(c.due), c.chips) << c.due;
}

TEST(CheckoutFigures, VoucherPointsAndTheAmountDue) {
    // A percent voucher of 10 capped at 20,000 on 500,000.
    EXPECT_EQ(voucherDiscountFor(voucher(QStringLiteral("percent"), 10, 20000), 500000), 20000);
    EXPECT_EQ(voucherDiscountFor(voucher(QStringLiteral("percent"), 10), 500000), 50000);
    EXPECT_EQ(voucherDiscountFor(voucher(QStringLiteral("fixed"), 800000), 500000), 500000); // not above the total
    EXPECT_EQ(voucherDiscountFor(std::nullopt, 500000), 0);

    // 150 of 400 points on 150,000 at 1,000 đ: the due is the surcharge alone.
    EXPECT_EQ(maxPointsFor(150000, 0, 400, 1000), 150);
    const CheckoutFigures all = figuresFor(150000, std::nullopt, 150, 1000, 12000);
    EXPECT_EQ(all.pointsValue, 150000);
    EXPECT_EQ(all.due, 12000);

    // Voucher and points above the total: the points shrink to what the voucher leaves.
    const CheckoutFigures capped = figuresFor(100000, voucher(QStringLiteral("fixed"), 80000), 400, 1000, 10000);
    EXPECT_EQ(capped.pointsUsed, 20);
    EXPECT_EQ(capped.discount, 100000);
    EXPECT_EQ(capped.net, 0);
    EXPECT_EQ(capped.due, 10000);

    // A redeem rate of 0 or less counts 1,000 đ a point.
    EXPECT_EQ(usableRedeemRate(0), 1000);
    EXPECT_EQ(usableRedeemRate(-5), 1000);
    EXPECT_EQ(usableRedeemRate(std::nullopt), 1000);
    EXPECT_EQ(usableRedeemRate(500), 500);
    EXPECT_EQ(figuresFor(50000, std::nullopt, 10, 0, 0).pointsValue, 10000);
}

TEST(CheckoutFigures, ChangeBox) {
    const struct {
        double cash, due;
        bool shown, covers;
        double amount;
    } cases[] = {{0, 95000, false, false, 0},
                 {100000, 95000, true, true, 5000},
                 {95000, 95000, true, true, 0},
                 {50000, 95000, true, false, 45000}};
    for (const auto &c : cases) {
        const ChangeBox b = changeFor(c.cash, c.due);
        EXPECT_EQ(b.shown, c.shown) << c.cash;
        EXPECT_EQ(b.covers, c.covers) << c.cash;
        EXPECT_EQ(b.amount, c.amount) << c.cash;
    }
}

TEST(CheckoutFigures, TheResultHasExactlyItsKeys) {
    TableCheckoutResult r;
    r.pay = QStringLiteral("transfer");
    r.ptsUsed = 20;
    r.discount = 50000;
    r.couponCode = QStringLiteral("GIAM10");
    r.surcharge = 10000;
    EXPECT_EQ(r.toMap(), Json::parse(R"({"pay":"transfer","customerId":null,"ptsUsed":20,"discount":50000,
                                         "couponCode":"GIAM10","surcharge":10000})"));
    EXPECT_EQ(TableCheckoutResult::fromMap(r.toMap()), r);
    EXPECT_EQ(TableCheckoutResult::fromMap(Json::object()).pay, QStringLiteral("cash"));
    EXPECT_EQ(r.netAmount(40000), 0);
}

TEST(TableBills, TheInterimBillShowsTheDialogsFigures) {
    // 300,000 of items, a 30,000 voucher, 20 points at 1,000 đ and a 10,000 surcharge.
    const QList<ShownRow> lines = {row(QStringLiteral("Lẩu thái"), 250000, 1, QStringLiteral("ít cay")),
                                   row(QStringLiteral("Trà đá"), 25000, 2)};
    const CheckoutFigures f = figuresFor(300000, voucher(QStringLiteral("fixed"), 30000), 20, 1000, 10000);
    const bill_printer::BillData b =
        interimBill(ShopInfo{}, QStringLiteral("Bàn 5"), lines, f, QStringLiteral("Hà"), QStringLiteral("Tuấn"));
    EXPECT_EQ(b.code, QStringLiteral("TẠM TÍNH"));
    EXPECT_EQ(b.subtotal, 310000);
    EXPECT_EQ(b.discount, 50000);
    EXPECT_EQ(b.total, 260000);
    EXPECT_EQ(b.paymentMethod, std::nullopt); // nothing is paid yet
    EXPECT_EQ(b.staffName, QStringLiteral("Hà"));
    EXPECT_EQ(b.waiterName, QStringLiteral("Tuấn"));
    ASSERT_EQ(b.items.size(), 3);
    EXPECT_EQ(b.items[2].name, QStringLiteral("Phí dịch vụ / Ship"));
    EXPECT_EQ(b.items[2].unitPrice, 10000);
    EXPECT_EQ(b.items[0].note, QStringLiteral("ít cay"));

    // Without a surcharge there is no surcharge line; the receipt names the method and the points earned.
    TableSale sale;
    sale.orderNumber = QStringLiteral("VL-20261215-001");
    sale.paymentMethod = QStringLiteral("cash");
    sale.subtotal = sale.total = 300000;
    sale.pointsEarned = 30;
    const bill_printer::BillData receipt = tableReceipt(ShopInfo{}, QStringLiteral("Bàn 5"), lines, sale, 0, {});
    EXPECT_EQ(receipt.items.size(), 2);
    EXPECT_EQ(receipt.code, QStringLiteral("VL-20261215-001"));
    EXPECT_EQ(receipt.paymentMethod, QStringLiteral("cash"));
    EXPECT_EQ(receipt.pointsEarned, 30);
    EXPECT_EQ(receipt.shopName, QStringLiteral("Velico"));
}
