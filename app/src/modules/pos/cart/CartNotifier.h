#pragma once
// The counter's cart cell and its operations. Every operation but clearCart and checkout recomputes the voucher
// discount and clamps the points in use (the rules of CartPricing.h) before the new state is published.
//
//   auto &cart = ProviderContainer::instance().notifier(cartProvider);
//   cart.addProduct(product);                       // one more unit on the product's plain line
//   CompletedSale done = co_await cart.checkout(repo);
#include "core/models/ProductModel.h"
#include "modules/pos/cart/CartState.h"
#include "modules/pos/data/PosRepository.h"
#include "platform/state/State.h"

#include <QHash>
#include <memory>

namespace app {

class CartNotifier : public platform::state::Notifier<CartState>, public std::enable_shared_from_this<CartNotifier> {
public:
    CartState build() override { return CartState{}; }

    // `qty` (3 decimals) more on the first line of the product without a note, else a new line.
    void addProduct(const ProductModel &product, double qty = 1);
    // Always a new line with that quantity and note (an empty note counts as none).
    void addProductWithNote(const ProductModel &product, const QString &note, double qty);
    void increaseQty(const QString &lineId);
    // Above 1: one less; otherwise the line goes.
    void decreaseQty(const QString &lineId);
    void decreaseQtyByProductId(const QString &productId);
    void setItemNote(const QString &lineId, const QString &note);
    void setOrderNote(const QString &note);
    void markLinesSent(const QList<QString> &lineIds);
    // Back to the initial state (also forgets a sale whose outcome was unknown).
    void clearCart();
    void setCustomer(const QString &customerId, const QString &name, int bonusCapPct, const QDateTime &bonusExpiresAt,
                     double points, double bonusBalance, double realBalance);
    void clearCustomer();
    void applyCoupon(const CouponModel &coupon);
    void removeCoupon();
    void setLoyaltyPtsUsed(double points);
    void setPaymentMethod(const QString &method);

    // Writes the cart as one sale and answers it. Fails with "Giỏ hàng trống" (nothing sent) or the sale's
    // error; the cart then keeps its lines and choices, and a line whose product's price changed takes the price
    // now (SalePricesChanged), so the next confirm is at the prices the cashier sees. A failure without an answer
    // keeps the order id and marks the cart (outcomeUnknown), so the next confirm, whatever was edited, finds that
    // sale instead of writing a second one; a refusal with no unknown attempt before it drops the id. On success,
    // also when the id had stored another cart, the lines the stored order sold leave the cart (lines added or
    // raised meanwhile stay) and the rest is reset.
    QCoro::Task<CompletedSale> checkout(std::shared_ptr<PosRepository> repository);

    // The state with the discount and the points in use recomputed.
    static CartState recalculated(CartState state);
    // `state` with the lines named in `prices` (line id → whole-đồng price now) at those prices.
    static CartState withPrices(CartState state, const QHash<QString, double> &prices);
    // What is left of `state` once `sold` is written: the sold quantities leave their lines (what is left of a
    // line takes a new id: the sold one names an order item), the customer, voucher, points, note, payment
    // method, pending order and mark are reset.
    static CartState afterSale(const CartState &state, const QList<SoldLine> &sold);

private:
    void commit(CartState next);
    static QCoro::Task<CompletedSale> runCheckout(std::weak_ptr<CartNotifier> self, std::shared_ptr<PosRepository> repo,
                                                  CounterSale sale);
};

// The counter's cart for the whole run.
extern const platform::state::NotifierProvider<CartNotifier> cartProvider;

// The run's cart.
CartNotifier &cart();

// Shown by the cart and the checkout while the cart is marked (the last confirm's outcome is unknown).
QString saleOutcomeUnknownText();

} // namespace app
