// The counter cart: its operations, the voucher and points rules, whole-đồng money, and what a sale leaves.
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/cart/CartPricing.h"
#include "support/AppEnvironment.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

ProductModel product(const QString &id, double price, double cost = 0) {
    ProductModel p;
    p.id = id;
    p.name = QStringLiteral("Món ") + id;
    p.sellPrice = price;
    p.costPrice = cost;
    p.stationCode = QStringLiteral("bep_bar");
    return p;
}

// Without a cap argument the voucher has no upper limit, which is not the same as a cap of 0.
CouponModel percent(double value, std::optional<double> cap = std::nullopt) {
    CouponModel c;
    c.id = QStringLiteral("c1");
    c.code = QStringLiteral("SALE");
    c.discountType = QStringLiteral("percent");
    c.value = value;
    c.maxDiscountAmount = cap;
    return c;
}

CouponModel fixed(double value) {
    CouponModel c = percent(0);
    c.discountType = QStringLiteral("fixed");
    c.value = value;
    return c;
}

class Cart : public ::testing::Test {
protected:
    CartNotifier &cart() { return env.container().notifier(cartProvider); }
    // Returns a copy, so a state kept by a test does not change with later cart calls and can
    // serve as the "before" of a comparison.
    CartState state() { return env.container().read(cartProvider); }
    testsupport::AppEnvironment env;
};

} // namespace

TEST_F(Cart, PlainAdditionsShareALineAndANoteKeepsItsOwn) {
    const ProductModel tra = product(QStringLiteral("p1"), 25000, 8000);
    cart().addProduct(tra);
    cart().addProduct(tra);
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().lines[0].quantity, 2);
    EXPECT_EQ(state().lines[0].costPrice, 8000);
    EXPECT_EQ(state().lines[0].stationCode, QStringLiteral("bep_bar"));

    cart().addProductWithNote(tra, QStringLiteral("ít đá"), 1);
    cart().addProductWithNote(tra, QString(), 2); // an empty note is none, yet always a new line
    cart().addProduct(tra);                       // the first plain line
    const CartState s = state();
    ASSERT_EQ(s.lines.size(), 3);
    EXPECT_EQ(s.lines[0].quantity, 3);
    EXPECT_EQ(s.lines[1].note, QStringLiteral("ít đá"));
    EXPECT_EQ(s.lines[2].note, std::nullopt);
    EXPECT_EQ(s.lines[2].quantity, 2);
    EXPECT_EQ(s.itemCount(), 6);
    // (3 + 1 + 2) × 25,000: a note does not change the price.
    EXPECT_EQ(s.subtotal(), 150000);

    // decreaseQtyByProductId takes the first line of the product, whatever its note.
    cart().decreaseQtyByProductId(tra.id);
    EXPECT_EQ(state().lines[0].quantity, 2);
}

TEST_F(Cart, DecreasingRemovesAtOneAndFractionsGoByOne) {
    cart().addProduct(product(QStringLiteral("p1"), 10000), 1.5);
    const QString id = state().lines[0].lineId;
    // One whole unit goes each time: 1.5 leaves 0.5, and the next step would fall below zero, so
    // the line is removed.
    cart().decreaseQty(id);
    EXPECT_EQ(state().lines[0].quantity, 0.5);
    cart().decreaseQty(id);
    EXPECT_TRUE(state().isEmpty());

    cart().addProduct(product(QStringLiteral("p2"), 10000));
    const CartState before = state();
    // An unknown line id changes nothing, and the whole state is compared to prove it.
    cart().increaseQty(QStringLiteral("nope"));
    cart().decreaseQty(QStringLiteral("nope"));
    cart().setItemNote(QStringLiteral("nope"), QStringLiteral("x"));
    EXPECT_EQ(state(), before);
    cart().increaseQty(before.lines[0].lineId);
    EXPECT_EQ(state().lines[0].quantity, 2);
    // The line id survives a change of quantity; sent marks and sold lines are matched by it.
    EXPECT_EQ(state().lines[0].lineId, before.lines[0].lineId);
}

TEST_F(Cart, VoucherAndPointsFollowTheLines) {
    // The discount is worked out first and kept between 0 and the subtotal; the points are then
    // the least of those asked, those the customer has and what is left to pay, cut to whole
    // numbers. Fifth row: 50,000 less 10,000 leaves 40,000, so 40,000 of the 80,000 points are
    // used. Eighth row: 12.25 % of 1,000 is 122.5, which becomes 123.
    struct Case {
        const char *what;
        double subtotalPrice;
        std::optional<CouponModel> coupon;
        double points; // the customer's
        double pointsAsked;
        double discount, pointsUsed, total;
    };
    const Case cases[] = {
        {"10 % capped at 20,000", 500000, percent(10, 20000), 0, 0, 20000, 0, 480000},
        {"10 % without a cap", 500000, percent(10), 0, 0, 50000, 0, 450000},
        {"a cap below 0 counts as 0", 500000, percent(10, -5000), 0, 0, 0, 0, 500000},
        {"fixed above the subtotal", 30000, fixed(50000), 0, 0, 30000, 0, 0},
        {"points over what the voucher leaves", 50000, fixed(10000), 80000, 80000, 10000, 40000, 0},
        {"odd percent rounds halves away", 12345, percent(12.5), 0, 0, 1543, 0, 10802},
        {"odd percent below the half", 33333, percent(33.3333), 0, 0, 11111, 0, 22222},
        {"an exact half goes up", 1000, percent(12.25), 0, 0, 123, 0, 877},
        {"fractional points are whole", 50000, std::nullopt, 1234.9, 1234.9, 0, 1234, 48766},
        {"points asked above the customer's", 50000, std::nullopt, 300, 5000, 0, 300, 49700},
    };
    for (const Case &c : cases) {
        // Clears the voucher, customer and points of the case before along with the lines.
        cart().clearCart();
        cart().addProduct(product(QStringLiteral("p"), c.subtotalPrice));
        // The customer comes before the points, which are limited by what that customer has; the
        // voucher goes in between, so the points are measured against the reduced total.
        cart().setCustomer(QStringLiteral("k"), QStringLiteral("Lan"), 15, {}, c.points, 0, 0);
        if (c.coupon) cart().applyCoupon(*c.coupon);
        cart().setLoyaltyPtsUsed(c.pointsAsked);
        const CartState s = state();
        EXPECT_EQ(s.discount, c.discount) << c.what;
        EXPECT_EQ(s.loyaltyPtsUsed, c.pointsUsed) << c.what;
        EXPECT_EQ(s.total(), c.total) << c.what;
    }
}

TEST_F(Cart, RemovingALineLowersPointsAndAddingItBackDoesNotRaiseThem) {
    const ProductModel a = product(QStringLiteral("a"), 30000), b = product(QStringLiteral("b"), 20000);
    cart().addProduct(a);
    cart().addProduct(b);
    cart().setCustomer(QStringLiteral("k"), QStringLiteral("Lan"), 15, {}, 80000, 0, 0);
    cart().applyCoupon(fixed(10000));
    cart().setLoyaltyPtsUsed(80000);
    EXPECT_EQ(state().loyaltyPtsUsed, 40000);
    // 30,000 less 10,000 now leaves 20,000, so 20,000 points are given back. With b in the cart
    // again 40,000 would fit, but a lowered number is not raised by itself.
    cart().decreaseQtyByProductId(b.id);
    EXPECT_EQ(state().loyaltyPtsUsed, 20000);
    EXPECT_EQ(state().discount, 10000);
    cart().addProduct(b);
    EXPECT_EQ(state().loyaltyPtsUsed, 20000);

    // A new customer starts with no points in use; clearing the customer resets the wallet too.
    cart().setCustomer(QStringLiteral("k2"), QStringLiteral("Minh"), 20, {}, 500, 1000, 2000);
    EXPECT_EQ(state().loyaltyPtsUsed, 0);
    cart().setLoyaltyPtsUsed(500);
    cart().clearCustomer();
    const CartState s = state();
    EXPECT_EQ(s.customerId, std::nullopt);
    EXPECT_EQ(s.loyaltyPtsAvailable, 0);
    EXPECT_EQ(s.loyaltyPtsUsed, 0);
    EXPECT_EQ(s.walletBonusCapPct, 15);
    EXPECT_FALSE(s.hasWallet());
}

TEST_F(Cart, LinesAreExactInWholeDong) {
    // 2.5 units, a third of a unit and quantities typed with more than 3 decimals.
    cart().addProduct(product(QStringLiteral("a"), 25000), 2.5);
    cart().addProduct(product(QStringLiteral("b"), 29999), 0.333);
    // The quantity is rounded to 3 decimals, 1.0004 to 1, and the price to whole đồng, 1,000.5 to
    // 1,001, so the line comes to 1,001.
    cart().addProduct(product(QStringLiteral("c"), 1000.5), 1.0004);
    const CartState s = state();
    EXPECT_EQ(s.lines[0].amount(), 62500);
    EXPECT_EQ(s.lines[1].amount(), 9990); // 9989.667
    EXPECT_EQ(s.lines[2].quantity, 1);
    EXPECT_EQ(s.lines[2].unitPrice, 1001); // prices are whole đồng
    EXPECT_EQ(s.subtotal(), 62500 + 9990 + 1001);
    // 2.5 + 0.333 + 1 is 3.833; the count drops the fraction and does not round up to 4.
    EXPECT_EQ(s.itemCount(), 3);
    EXPECT_EQ(pricing::lineAmount(0.005, 100), 1); // 0.5 → 1
    // As a double 1.005 × 1,000 falls just short of 1,005, so cutting off the fraction would give
    // 1,004.
    EXPECT_EQ(pricing::lineAmount(1.005, 1000), 1005);
}

TEST_F(Cart, NotesAndSentLinesAndClearing) {
    cart().addProduct(product(QStringLiteral("a"), 1000));
    const QString id = state().lines[0].lineId;
    cart().setItemNote(id, QStringLiteral("không cay"));
    EXPECT_EQ(state().lines[0].note, QStringLiteral("không cay"));
    // An empty text removes the note, so "no note" has a single form and equal states compare
    // equal.
    cart().setItemNote(id, QString());
    EXPECT_EQ(state().lines[0].note, std::nullopt);
    cart().setOrderNote(QString());
    EXPECT_EQ(state().orderNote, std::nullopt);
    cart().setOrderNote(QStringLiteral("mang đi"));
    cart().markLinesSent({id});
    EXPECT_TRUE(state().isLineSent(id));
    cart().setPaymentMethod(QStringLiteral("card"));
    cart().clearCart();
    EXPECT_EQ(state(), CartState{});
    EXPECT_EQ(state().paymentMethod, QStringLiteral("cash"));
}

TEST_F(Cart, ASaleTakesOnlyWhatItSold) {
    cart().addProduct(product(QStringLiteral("a"), 1000), 2);
    cart().addProduct(product(QStringLiteral("b"), 1000));
    // A copy filled in by hand: afterSale() is static and works from the state it is given, so the
    // cart itself is not touched.
    CartState s = state();
    s.customerId = QStringLiteral("k");
    s.appliedCoupon = fixed(500);
    s.orderNote = QStringLiteral("x");
    s.paymentMethod = QStringLiteral("wallet");
    s.pendingOrderId = QStringLiteral("o1");
    s.sentLineIds = {s.lines[0].lineId, s.lines[1].lineId};
    s.isProcessing = true;
    // Meanwhile: line a went up to 3, a third line came.
    s.lines[0].quantity = 3;
    s.lines << CartLine{QStringLiteral("new"), QStringLiteral("c"), QStringLiteral("C"), 1, 500, 0, {}, {}};

    // Sold quantities are taken off by line id: a keeps 3 - 2 = 1, b has 1 - 1 = 0 and goes, and
    // the line added meanwhile was not sold and stays whole.
    const CartState left = CartNotifier::afterSale(s, {SoldLine{s.lines[0].lineId, 2}, SoldLine{s.lines[1].lineId, 1}});
    ASSERT_EQ(left.lines.size(), 2);
    EXPECT_EQ(left.lines[0].quantity, 1);
    EXPECT_NE(left.lines[0].lineId, s.lines[0].lineId); // the sold id is an order item's; the rest is a new line
    EXPECT_EQ(left.lines[1].lineId, QStringLiteral("new"));
    // The rest of a stays marked as sent under its new id, and the ids of sold lines drop out; the
    // line added meanwhile was never sent.
    EXPECT_EQ(left.sentLineIds, QSet<QString>{left.lines[0].lineId});
    // What belonged to the finished sale, from customer and voucher to the pending order id, is
    // reset, although unsold lines remain for the next one.
    EXPECT_EQ(left.customerId, std::nullopt);
    EXPECT_EQ(left.appliedCoupon, std::nullopt);
    EXPECT_EQ(left.discount, 0);
    EXPECT_EQ(left.orderNote, std::nullopt);
    EXPECT_EQ(left.paymentMethod, QStringLiteral("cash"));
    EXPECT_EQ(left.pendingOrderId, std::nullopt);
    EXPECT_FALSE(left.isProcessing);
}
