#pragma once
// How a bill is split over a customer's wallet. The bonus balance pays at most the customer's cap (a percent of
// the bill, rounded down to whole đồng) and nothing once it has expired; the real balance pays the rest; what
// is left is cash still needed. The back end's wallet_spend applies the same rule.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

#include <QDateTime>
#include <optional>

namespace app {

// The wallet usage of a bill (the keys of the usage map: bonusUsed, realUsed, paid, cashNeeded).
struct WalletUsage {
    double bonusUsed = 0;  // from the bonus balance
    double realUsed = 0;   // from the real balance
    double paid = 0;       // realUsed + bonusUsed
    double cashNeeded = 0; // the part of the bill the wallet does not cover, never below 0
    bool operator==(const WalletUsage &) const = default;
};

// The split of `billTotal`. A cap outside 0–100 % is held to that range; a negative balance counts as 0.
WalletUsage computeWalletUsage(int bonusCapPercent, bool bonusExpired, double billTotal, double bonusBalance,
                               double realBalance);

// The cap of a customer's bonus_cap_pct: truncated to whole percent, 15 without one.
int walletCapPercent(std::optional<double> bonusCapPct);
// An expiry that is set and lies strictly before `now`.
bool bonusExpired(const QDateTime &expiresAt, const QDateTime &now);
// The split for a customer as read (its cap and expiry at `now`): the counter's check before a sale.
WalletUsage walletUsageFor(const LoyaltyCustomerModel &customer, double billTotal,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());
// Whether the wallet pays the whole bill: what is left is below 1 đ.
inline bool walletCovers(const WalletUsage &usage) { return usage.cashNeeded < 1; }

} // namespace app
