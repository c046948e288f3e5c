#pragma once
// A `loyalty_rewards` row: a reward of the store's catalogue.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app {

struct LoyaltyRewardModel {
    QString id;
    QString name;
    double ptsRequired = 0;
    std::optional<double> discountAmount;

    // Throws RowFormatError without a text `id` and `name` and a number `pts_required`.
    static LoyaltyRewardModel fromMap(const Json &row);
    bool operator==(const LoyaltyRewardModel &) const = default;
};

} // namespace app
