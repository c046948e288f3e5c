/*
 * Splits a bill into a bonus part, a real-balance part and cash, after turning the customer's
 * optional cap and expiry into plain values.
 */
#include "modules/loyalty/wallet/WalletUsage.h"

#include <algorithm>
#include <cmath>

namespace app {

WalletUsage computeWalletUsage(int bonusCapPercent, bool bonusExpired, double billTotal, double bonusBalance,
                               double realBalance) {
    const int capPercent = std::clamp(bonusCapPercent, 0, 100);
    // 15 % of 99 999 is 14 999.85, so the cap is 14 999; a negative bill gives 0, which keeps the
    // clamp below in order.
    const double cap = std::max(std::floor(capPercent * billTotal / 100), 0.0);
    WalletUsage u;
    u.bonusUsed = bonusExpired ? 0 : std::clamp(bonusBalance, 0.0, cap);
    u.realUsed = std::clamp(billTotal - u.bonusUsed, 0.0, std::max(realBalance, 0.0));
    u.paid = u.realUsed + u.bonusUsed;
    u.cashNeeded = std::max(billTotal - u.realUsed - u.bonusUsed, 0.0);
    return u;
}

int walletCapPercent(std::optional<double> bonusCapPct) {
    if (!bonusCapPct || !std::isfinite(*bonusCapPct)) return 15;
    // The bound comes before the cast because converting a double outside int's range is
    // undefined; 12.9 gives 12.
    return int(std::clamp(std::trunc(*bonusCapPct), -1000.0, 1000.0));
}

bool bonusExpired(const QDateTime &expiresAt, const QDateTime &now) { return expiresAt.isValid() && now > expiresAt; }

WalletUsage walletUsageFor(const LoyaltyCustomerModel &customer, double billTotal, const QDateTime &now) {
    return computeWalletUsage(walletCapPercent(customer.bonusCapPct), bonusExpired(customer.bonusExpiresAt, now),
                              billTotal, customer.bonusBalance, customer.realBalance);
}

} // namespace app
