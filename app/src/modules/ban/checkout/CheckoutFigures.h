#pragma once
// The table checkout's figures, by themselves: the voucher's discount, the points a customer may spend, the
// amount due, the quick cash amounts and the change. Voucher and points together never exceed the items total:
// the points are limited to what the voucher leaves, so what the dialog shows is what the sale records.
#include "core/models/CouponModel.h"

#include <QList>
#include <optional>

namespace app::ban {

// Đồng per point when the store sets none (or 0 and below).
inline constexpr int kDefaultRedeemRate = 1000;

// The voucher's discount on `itemsTotal`: a percent of it (whole đồng, halves away from zero) within the
// voucher's cap, or its fixed value; never below 0 nor above the items total. 0 without a voucher.
double voucherDiscountFor(const std::optional<CouponModel> &coupon, double itemsTotal);

// The most points a sale may spend: floor((items total − voucher) ÷ rate), at most `customerPoints`, at least 0.
int maxPointsFor(double itemsTotal, double voucherDiscount, int customerPoints, int redeemRate);

// A stored redeem rate as used: 1000 when missing or 0 and below.
int usableRedeemRate(std::optional<qint64> stored);

struct CheckoutFigures {
    double itemsTotal = 0;
    double voucherDiscount = 0;
    int pointsUsed = 0; // after the limit above
    double pointsValue = 0;
    double discount = 0;  // voucher + points value
    double net = 0;       // items total − discount, never below 0
    double surcharge = 0;
    double due = 0;       // net + surcharge
};
// The figures of a dialog state; `pointsUsed` is limited to what the voucher leaves.
CheckoutFigures figuresFor(double itemsTotal, const std::optional<CouponModel> &coupon, int pointsUsed,
                           int redeemRate, double surcharge);

// The quick cash chips for an amount due above 0: the due (whole đồng), then the notes of 10,000 … 500,000 đ
// above it, five chips at most. None for a due of 0.
QList<qint64> quickCashAmounts(double due);

// What the change box shows for the cash given: nothing for no cash (0 or less), the change when the cash covers
// the due, else what is missing.
struct ChangeBox {
    bool shown = false;
    bool covers = false;
    double amount = 0;
};
ChangeBox changeFor(double cash, double due);

} // namespace app::ban
