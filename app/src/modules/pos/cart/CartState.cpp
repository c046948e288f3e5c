/*
 * Derives the cart's figures from its lines at each call, with nothing cached. Each line is
 * rounded before the sum, so the subtotal equals the line amounts added up.
 */
#include "modules/pos/cart/CartState.h"

#include "modules/pos/cart/CartPricing.h"

#include <cmath>

namespace app {

double CartLine::amount() const { return double(pricing::lineAmount(quantity, unitPrice)); }

double CartState::subtotal() const {
    long long sum = 0;
    for (const CartLine &l : lines) sum += pricing::lineAmount(l.quantity, l.unitPrice);
    return double(sum);
}

double CartState::total() const {
    return double(pricing::total(pricing::wholeDong(subtotal()), pricing::wholeDong(discount),
                                 pricing::wholeDong(loyaltyPtsUsed)));
}

int CartState::itemCount() const {
    double count = 0;
    // Lines of 1.5 and 0.5 count as 1 together.
    for (const CartLine &l : lines) count += std::trunc(l.quantity);
    return int(count);
}

} // namespace app
