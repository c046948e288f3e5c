#pragma once
// The loyalty screen's overview figures of a store.
namespace app {

struct LoyaltyStats {
    int customerCount = 0;       // customers whose is_deleted is false
    int customersWithPoints = 0; // of those, with more than 0 points
    double activePoints = 0;     // the points they hold
    double pointsEarned = 0;     // over all of the store's loyalty transactions
    double pointsRedeemed = 0;
    bool operator==(const LoyaltyStats &) const = default;
};

} // namespace app
