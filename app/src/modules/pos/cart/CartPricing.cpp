/*
 * Calculates every amount in whole numbers, so that binary fractions cannot shift a rounding.
 * Doubles are checked for finiteness or clamped on the way in, and products are formed in 128 bits
 * before the division. A sale runs from line amounts to subtotal, then discount, then points, each
 * step limited by what the one before leaves.
 */
#include "modules/pos/cart/CartPricing.h"

#include "core/utils/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace app::pricing {

namespace {

// n / d rounded to whole, halves away from zero (d > 0).
long long dividedHalfAway(__int128 n, __int128 d) {
    // Integer division cuts towards zero, so half the divisor is added away from zero first: 2500
    // / 1000 gives 3 and -2500 / 1000 gives -3.
    const __int128 q = (n >= 0 ? n + d / 2 : n - d / 2) / d;
    return static_cast<long long>(q);
}

constexpr double kLimit = 1e15;

} // namespace

double quantity(double value) {
    if (!std::isfinite(value)) return 0;
    return roundHalfAway(value, 3);
}

long long wholeDong(double amount) {
    if (!std::isfinite(amount)) return 0;
    return static_cast<long long>(roundHalfAway(std::clamp(amount, -kLimit, kLimit)));
}

long long lineAmount(double qty, double unitPrice) {
    // Works in thousandths: 0.333 at 10500 is 333 × 10500 = 3496500, and divided by 1000 that
    // rounds to 3497.
    const long long milli = std::llround(std::clamp(quantity(qty), -kLimit, kLimit) * 1000);
    return dividedHalfAway(static_cast<__int128>(milli) * wholeDong(unitPrice), 1000);
}

long long couponAmount(const CouponModel &coupon, long long subtotal) {
    if (!coupon.isPercent()) return wholeDong(coupon.value);
    const long long percentE4 = std::llround(roundHalfAway(std::clamp(coupon.value, -kLimit, kLimit), 4) * 10000);
    // The divisor is 10000 for the four decimals times 100 for the percent. 12.5% of 99999 is
    // 99999 × 125000 / 1000000 = 12499.875, so 12500.
    long long amount = dividedHalfAway(static_cast<__int128>(subtotal) * percentE4, 1000000);
    // Only a percent voucher gets here; a fixed amount has returned above without looking at the
    // cap.
    if (coupon.maxDiscountAmount) amount = std::min(amount, std::max(wholeDong(*coupon.maxDiscountAmount), 0LL));
    return amount;
}

long long discount(const std::optional<CouponModel> &coupon, long long subtotal) {
    if (!coupon) return 0;
    return std::clamp(couponAmount(*coupon, subtotal), 0LL, std::max(subtotal, 0LL));
}

long long pointsCap(double available, long long subtotal, long long discount) {
    const long long points =
        std::isfinite(available) ? static_cast<long long>(std::floor(std::clamp(available, 0.0, kLimit))) : 0;
    return std::min(points, std::max(subtotal - discount, 0LL));
}

long long pointsUsed(double requested, long long cap) {
    // Part points are cut off, not rounded: 99.9 counts as 99.
    const long long points =
        std::isfinite(requested) ? static_cast<long long>(std::floor(std::clamp(requested, 0.0, kLimit))) : 0;
    return std::clamp(points, 0LL, std::max(cap, 0LL));
}

long long total(long long subtotal, long long discount, long long points) {
    return std::max(subtotal - discount - points, 0LL);
}

} // namespace app::pricing
