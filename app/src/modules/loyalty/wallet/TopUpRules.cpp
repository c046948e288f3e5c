#include "modules/loyalty/wallet/TopUpRules.h"

#include "core/utils/TypedNumber.h"

#include <cmath>

namespace app {

double typedTopUpAmount(const QString &text) {
    const std::optional<qint64> amount = parseTypedMoney(text);
    return amount ? double(*amount) : 0;
}

std::optional<TopupPackageModel> applicablePackage(const QList<TopupPackageModel> &packages, double amount) {
    if (!(amount > 0)) return std::nullopt;
    std::optional<TopupPackageModel> best;
    for (const TopupPackageModel &p : packages)
        if (p.minAmount <= amount && (!best || p.minAmount > best->minAmount)) best = p;
    return best;
}

double bonusFor(const std::optional<TopupPackageModel> &package, double amount) {
    if (!package) return 0;
    // The back end takes the decimal floor: a product such as 10 000 × 0.57 % that binary arithmetic puts a hair
    // below 57 is 57 there too.
    return std::floor(amount * package->bonusPct / 100 + 1e-6);
}

} // namespace app
