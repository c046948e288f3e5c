/*
 * Turns an items total, a voucher, points and a surcharge into the amounts of a table sale, using
 * nothing but the arguments. The voucher comes off first, points may only cover what it leaves,
 * and the surcharge is added last, so neither reduction can touch it. The resulting due is what
 * the cash chips and the change are meant to start from.
 */
#include "modules/ban/checkout/CheckoutFigures.h"

#include "core/utils/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace app::ban {

double voucherDiscountFor(const std::optional<CouponModel> &coupon, double itemsTotal) {
    if (!coupon) return 0;
    double discount = 0;
    if (coupon->isPercent()) {
        discount = roundHalfAway(itemsTotal * coupon->value / 100.0);
        if (coupon->maxDiscountAmount) discount = std::min(discount, std::max(0.0, roundHalfAway(*coupon->maxDiscountAmount)));
    } else {
        discount = roundHalfAway(coupon->value);
    }
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
    return std::clamp(discount, 0.0, std::max(0.0, itemsTotal));
}

int maxPointsFor(double itemsTotal, double voucherDiscount, int customerPoints, int redeemRate) {
    const int rate = redeemRate > 0 ? redeemRate : kDefaultRedeemRate;
    const double left = std::max(0.0, itemsTotal - voucherDiscount);
    // Whole points only: 95,500 left at a rate of 1,000 gives 95 points, and 500 stays payable.
    const double byAmount = std::floor(left / rate);
    return std::max(0, int(std::min<double>(customerPoints, byAmount)));
}

int usableRedeemRate(std::optional<qint64> stored) {
    if (!stored || *stored <= 0 || *stored > 1'000'000'000) return kDefaultRedeemRate;
    return int(*stored);
}

CheckoutFigures figuresFor(double itemsTotal, const std::optional<CouponModel> &coupon, int pointsUsed,
                           int redeemRate, double surcharge) {
    CheckoutFigures f;
    const int rate = redeemRate > 0 ? redeemRate : kDefaultRedeemRate;
    f.itemsTotal = itemsTotal;
    f.voucherDiscount = voucherDiscountFor(coupon, itemsTotal);
    // The requested points also stand in for the customer's balance, so only the amount limits
    // them here.
    f.pointsUsed = std::max(0, std::min(pointsUsed, maxPointsFor(itemsTotal, f.voucherDiscount, pointsUsed, rate)));
    f.pointsValue = double(f.pointsUsed) * rate;
    f.discount = f.voucherDiscount + f.pointsValue;
    f.net = std::max(0.0, itemsTotal - f.discount);
    f.surcharge = std::max(0.0, surcharge);
    f.due = f.net + f.surcharge;
    return f;
}

QList<qint64> quickCashAmounts(double due) {
    QList<qint64> chips;
    if (!(due > 0)) return chips;
    chips << qint64(std::trunc(due));
    for (const qint64 note : {10000, 20000, 50000, 100000, 200000, 500000}) {
        if (chips.size() >= 5) break;
        // A due of 8,000 gives 8,000, 10,000, 20,000, 50,000 and 100,000, then the limit of five
        // stops the loop.
        if (double(note) > due && !chips.contains(note)) chips << note;
    }
    return chips;
}

ChangeBox changeFor(double cash, double due) {
    if (!(cash > 0)) return {};
    const double difference = cash - due;
    return difference >= 0 ? ChangeBox{true, true, difference} : ChangeBox{true, false, -difference};
}

} // namespace app::ban
