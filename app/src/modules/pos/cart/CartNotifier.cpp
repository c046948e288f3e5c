/*
 * Changes the cart by copying the state, editing the copy and publishing it, in most operations
 * through commit, which brings discount and points back in line. Checkout copies the cart into a
 * CounterSale, marks the state as processing and leaves the rest to runCheckout, which awaits the
 * repository and writes the outcome into whatever the state is by then. The pending order id and
 * the unknown mark carry over from one attempt to the next, so they must survive ordinary edits.
 */
#include "modules/pos/cart/CartNotifier.h"

#include "platform/state/ProviderContainer.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/pos/cart/CartPricing.h"
#include "platform/errors/AppError.h"

#include <QHash>
#include <cmath>

namespace app {

namespace {

// hasNote only asks whether a note is present, so an empty text stored as a note would stop
// addProduct from merging into the line.
std::optional<QString> nonEmpty(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Copies name, prices and station from the product, so a later change of the product does not
// reach the line by itself.
CartLine lineOf(const ProductModel &product, double qty, std::optional<QString> note) {
    CartLine line;
    line.lineId = rows::newId();
    line.productId = product.id;
    line.productName = product.name;
    line.quantity = qty;
    line.unitPrice = double(pricing::wholeDong(product.sellPrice));
    line.costPrice = product.costPrice;
    line.note = std::move(note);
    line.stationCode = product.stationCode;
    return line;
}

// The co_return that is never reached makes this a coroutine. The error therefore travels in the
// returned task; checkout is a plain function, and a throw there would escape before the caller
// had a task.
QCoro::Task<CompletedSale> refused(QString message) {
    throw platform::AppError(message);
    co_return CompletedSale{};
}

// The prices a refused sale names as changed, by line id; none for any other failure.
QHash<QString, double> changedPricesOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const SalePricesChanged &changed) {
        return changed.prices();
    } catch (...) {
    }
    return {};
}

int indexOfLine(const CartState &s, const QString &lineId) {
    for (int i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].lineId == lineId) return i;
    return -1;
}

} // namespace

const platform::state::NotifierProvider<CartNotifier> cartProvider({.name = "cartProvider"});

CartNotifier &cart() { return platform::state::ProviderContainer::instance().notifier(cartProvider); }

QString saleOutcomeUnknownText() {
    return QStringLiteral("⚠️ Lần thanh toán trước chưa rõ kết quả. Xác nhận lại sẽ kiểm tra đơn đã lưu, không bán hai lần.");
}

// The discount comes first because it limits the points. With a subtotal of 100000, a 20% voucher,
// 90000 points available and 85000 asked for, the discount is 20000, the cap 80000 and the points
// used 80000. Points lowered this way do not rise again when the subtotal grows.
CartState CartNotifier::recalculated(CartState s) {
    const long long subtotal = pricing::wholeDong(s.subtotal());
    const long long discount = pricing::discount(s.appliedCoupon, subtotal);
    s.discount = double(discount);
    s.loyaltyPtsAvailable = std::max(s.loyaltyPtsAvailable, 0.0);
    s.loyaltyPtsUsed =
        double(pricing::pointsUsed(s.loyaltyPtsUsed, pricing::pointsCap(s.loyaltyPtsAvailable, subtotal, discount)));
    return s;
}

void CartNotifier::commit(CartState next) { setState(recalculated(std::move(next))); }

void CartNotifier::addProduct(const ProductModel &product, double qty) {
    // Rounding before the test means that 0.0004 becomes 0 and adds no line.
    const double q = pricing::quantity(qty);
    if (q <= 0) return;
    CartState s = state();
    for (CartLine &line : s.lines) {
        // A merge keeps the line's id, its sent mark and its old unit price, even if the product
        // now has another price.
        if (line.productId == product.id && !line.hasNote()) {
            line.quantity = pricing::quantity(line.quantity + q);
            commit(std::move(s));
            return;
        }
    }
    s.lines << lineOf(product, q, std::nullopt);
    commit(std::move(s));
}

// Never merges into an existing line. With an empty note the new line is a plain one, which a
// later addProduct can raise.
void CartNotifier::addProductWithNote(const ProductModel &product, const QString &note, double qty) {
    const double q = pricing::quantity(qty);
    if (q <= 0) return;
    CartState s = state();
    s.lines << lineOf(product, q, nonEmpty(note));
    commit(std::move(s));
}

void CartNotifier::increaseQty(const QString &lineId) {
    CartState s = state();
    const int i = indexOfLine(s, lineId);
    if (i < 0) return;
    s.lines[i].quantity = pricing::quantity(s.lines[i].quantity + 1);
    commit(std::move(s));
}

void CartNotifier::decreaseQty(const QString &lineId) {
    CartState s = state();
    const int i = indexOfLine(s, lineId);
    if (i < 0) return;
    // Quantities can be fractions: 1.5 goes to 0.5, and the next decrease removes the line.
    if (s.lines[i].quantity > 1)
        s.lines[i].quantity = pricing::quantity(s.lines[i].quantity - 1);
    else
        s.lines.removeAt(i);
    commit(std::move(s));
}

void CartNotifier::decreaseQtyByProductId(const QString &productId) {
    for (const CartLine &line : state().lines) {
        if (line.productId == productId) {
            // Takes the first line of the product, with or without a note. The return is needed:
            // decreaseQty publishes a new state, so the loop must not go on over the old lines.
            decreaseQty(line.lineId);
            return;
        }
    }
}

void CartNotifier::setItemNote(const QString &lineId, const QString &note) {
    CartState s = state();
    const int i = indexOfLine(s, lineId);
    if (i < 0) return;
    s.lines[i].note = nonEmpty(note);
    commit(std::move(s));
}

void CartNotifier::setOrderNote(const QString &note) {
    CartState s = state();
    s.orderNote = nonEmpty(note);
    commit(std::move(s));
}

// The ids are not checked against the lines. Since they form a set, marking a line twice changes
// nothing.
void CartNotifier::markLinesSent(const QList<QString> &lineIds) {
    CartState s = state();
    for (const QString &id : lineIds) s.sentLineIds.insert(id);
    commit(std::move(s));
}

void CartNotifier::clearCart() { setState(CartState{}); }

void CartNotifier::setCustomer(const QString &customerId, const QString &name, int bonusCapPct,
                               const QDateTime &bonusExpiresAt, double points, double bonusBalance,
                               double realBalance) {
    CartState s = state();
    s.customerId = customerId;
    s.customerName = name;
    s.walletBonusCapPct = bonusCapPct;
    s.walletBonusExpiresAt = bonusExpiresAt;
    s.loyaltyPtsAvailable = std::max(points, 0.0);
    s.walletBonusAvailable = bonusBalance;
    s.walletRealAvailable = realBalance;
    // Points chosen for the previous customer must not be spent from the new one's balance.
    s.loyaltyPtsUsed = 0;
    commit(std::move(s));
}

void CartNotifier::clearCustomer() {
    CartState s = state();
    s.customerId.reset();
    s.customerName.reset();
    s.loyaltyPtsAvailable = 0;
    s.loyaltyPtsUsed = 0;
    s.walletRealAvailable = 0;
    s.walletBonusAvailable = 0;
    // The same default as in CartState, so a cart without a customer looks like a fresh one. Lines
    // and voucher stay.
    s.walletBonusCapPct = 15;
    s.walletBonusExpiresAt = QDateTime();
    commit(std::move(s));
}

void CartNotifier::applyCoupon(const CouponModel &coupon) {
    CartState s = state();
    s.appliedCoupon = coupon;
    commit(std::move(s));
}

void CartNotifier::removeCoupon() {
    CartState s = state();
    s.appliedCoupon.reset();
    commit(std::move(s));
}

void CartNotifier::setLoyaltyPtsUsed(double points) {
    CartState s = state();
    // Stored as asked; commit then cuts it to whole points within the cap, so 1200.7 becomes at
    // most 1200.
    s.loyaltyPtsUsed = points;
    commit(std::move(s));
}

void CartNotifier::setPaymentMethod(const QString &method) {
    CartState s = state();
    s.paymentMethod = method;
    commit(std::move(s));
}

CartState CartNotifier::withPrices(CartState state, const QHash<QString, double> &prices) {
    for (CartLine &line : state.lines) {
        const auto it = prices.constFind(line.lineId);
        // A price that is negative or not finite is ignored and the line keeps its old one.
        if (it != prices.constEnd() && std::isfinite(*it) && *it >= 0) line.unitPrice = double(pricing::wholeDong(*it));
    }
    return state;
}

// Starts from a default state and copies over only unsold quantity, which is how everything else
// is reset. A line raised to 5 while 3 were being sold stays with 2; a line sold in full goes.
CartState CartNotifier::afterSale(const CartState &state, const QList<SoldLine> &sold) {
    QHash<QString, double> soldQty;
    // Adds up, so several sold items with the same id count together.
    for (const SoldLine &l : sold) soldQty[l.lineId] += l.quantity;
    CartState next;
    for (CartLine line : state.lines) {
        // Read before the id may change below, since the set knows the line by its old id. The
        // mark is then stored under the new one.
        const bool sent = state.sentLineIds.contains(line.lineId);
        const auto it = soldQty.constFind(line.lineId);
        if (it != soldQty.constEnd()) {
            line.quantity = pricing::quantity(line.quantity - *it);
            if (line.quantity <= 0) continue;
            line.lineId = rows::newId(); // the sold id names an order item now: what is left is a line of its own
        }
        if (sent) next.sentLineIds.insert(line.lineId);
        next.lines << line;
    }
    return recalculated(std::move(next));
}

QCoro::Task<CompletedSale> CartNotifier::checkout(std::shared_ptr<PosRepository> repository) {
    CartState s = state();
    if (s.isEmpty()) return refused(QStringLiteral("Giỏ hàng trống"));
    // An id left by an earlier attempt is used again; only a cart without one gets a new id.
    if (!s.pendingOrderId) s.pendingOrderId = rows::newId();
    s.isProcessing = true;
    // Published before the sale is sent, so the order id is already in the state when the answer
    // comes.
    setState(s);

    CounterSale sale;
    sale.orderId = *s.pendingOrderId;
    sale.lines = s.lines;
    sale.customerId = s.customerId;
    if (s.appliedCoupon) sale.couponId = s.appliedCoupon->id;
    sale.pointsUsed = s.loyaltyPtsUsed;
    sale.paymentMethod = s.paymentMethod;
    sale.note = s.orderNote;
    sale.expectedTotal = s.total();
    sale.soldAt = PosRepository::now();
    // The coroutine is static and takes its arguments by value, so its frame owns the sale and the
    // repository pointer. The weak pointer lets the cart be destroyed while the sale is under way.
    return runCheckout(weak_from_this(), std::move(repository), std::move(sale));
}

QCoro::Task<CompletedSale> CartNotifier::runCheckout(std::weak_ptr<CartNotifier> self,
                                                     std::shared_ptr<PosRepository> repo, CounterSale sale) {
    std::exception_ptr failure;
    CompletedSale done;
    try {
        done = co_await repo->completeSale(sale);
    } catch (...) {
        // Kept rather than passed on at once, so that the cart is updated before the caller sees
        // the error.
        failure = std::current_exception();
    }
    // If the cart is gone, only its update is skipped; the caller still gets the sale or the
    // error.
    if (auto cart = self.lock()) {
        if (failure) {
            // Read again after the wait, so that edits made meanwhile are kept.
            CartState s = cart->state();
            s.isProcessing = false;
            // An unknown outcome sets the mark and keeps the id. A refusal drops the id only if no
            // earlier attempt was unknown; otherwise that attempt may have written the order, and
            // the id is needed to find it.
            if (rows::failureOutcome(failure) == rows::SaveOutcome::Unknown)
                s.outcomeUnknown = true;
            else if (!s.outcomeUnknown)
                s.pendingOrderId.reset();
            // New prices go in before the recalculation, so that discount and points follow the
            // new subtotal.
            cart->setState(recalculated(withPrices(std::move(s), changedPricesOf(failure))));
        } else {
            cart->setState(afterSale(cart->state(), done.items));
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return done;
}

} // namespace app
