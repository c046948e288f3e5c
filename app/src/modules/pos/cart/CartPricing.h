#pragma once
// The counter's money rules, the same as the back end's sale function: quantities of at most 3 decimals,
// prices in whole đồng, each line's amount rounded to whole đồng (halves away from zero), the voucher's amount
// from the subtotal (a percent to 4 decimals; a cap below 0 counts as 0), both clamped to the subtotal, and
// points (1 point = 1 đồng) in whole points up to what the voucher leaves.
#include "core/models/CouponModel.h"

#include <optional>

namespace app::pricing {

// A quantity as the cart keeps it: 3 decimals, halves away from zero.
double quantity(double value);
// A price or amount in whole đồng, halves away from zero (not finite: 0).
long long wholeDong(double amount);
// quantity × unit price in whole đồng, computed exactly from the 3-decimal quantity and the whole price.
long long lineAmount(double quantity, double unitPrice);
// The voucher's amount on `subtotal`, before the clamp to [0, subtotal].
long long couponAmount(const CouponModel &coupon, long long subtotal);
// The voucher's discount: its amount clamped to [0, subtotal]; 0 without a voucher.
long long discount(const std::optional<CouponModel> &coupon, long long subtotal);
// The points a sale may use: whole points, at most the available ones and what the discount leaves.
long long pointsCap(double available, long long subtotal, long long discount);
// `requested` (whole points) clamped to [0, cap].
long long pointsUsed(double requested, long long cap);
// max(0, subtotal − discount − points).
long long total(long long subtotal, long long discount, long long points);

} // namespace app::pricing
