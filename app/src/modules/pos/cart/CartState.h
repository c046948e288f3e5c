#pragma once
// The counter's cart: its lines, the customer with the points and wallet copied at pick-up, the voucher, the
// points to use, the payment method and the order note. Immutable: every change makes a new state.
#include "core/models/CouponModel.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace app {

struct CartLine {
    QString lineId; // made with the line, kept by every change (and the sale's item id)
    QString productId;
    QString productName;
    double quantity = 1;  // above 0, at most 3 decimals
    double unitPrice = 0; // whole đồng: the product's price when the line was made
    double costPrice = 0;
    std::optional<QString> note; // never empty
    std::optional<QString> stationCode;

    double amount() const; // quantity × unit price in whole đồng
    bool hasNote() const { return note.has_value(); }
    bool operator==(const CartLine &) const = default;
};

struct CartState {
    QList<CartLine> lines;
    QSet<QString> sentLineIds;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> orderNote; // never empty
    double loyaltyPtsAvailable = 0;
    double loyaltyPtsUsed = 0; // whole points
    double discount = 0;       // whole đồng (the voucher)
    QString paymentMethod = QStringLiteral("cash");
    bool isProcessing = false;
    std::optional<CouponModel> appliedCoupon;
    double walletRealAvailable = 0;
    double walletBonusAvailable = 0;
    int walletBonusCapPct = 15;
    QDateTime walletBonusExpiresAt; // invalid: none
    // The order id of the sale being confirmed, sent again by the next confirm so a sale is written once. Kept
    // while an attempt's outcome is unknown (time-out, lost answer: `outcomeUnknown`, the cart's mark); dropped by
    // a refusal when no attempt was unknown (nothing was written), by a completed sale and by clearCart.
    std::optional<QString> pendingOrderId;
    bool outcomeUnknown = false;

    double subtotal() const; // sum of the line amounts
    double total() const;    // max(0, subtotal − discount − points used)
    bool isEmpty() const { return lines.isEmpty(); }
    int itemCount() const; // sum of the quantities, each truncated
    bool isLineSent(const QString &lineId) const { return sentLineIds.contains(lineId); }
    // Whether the customer has wallet money (real or bonus above 0).
    bool hasWallet() const { return walletRealAvailable > 0 || walletBonusAvailable > 0; }

    bool operator==(const CartState &) const = default;
};

} // namespace app
