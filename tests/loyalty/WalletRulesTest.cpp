// The wallet's split of a bill and the top-up sheet's package rules.
#include "modules/loyalty/wallet/TopUpRules.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Checks the wallet arithmetic on plain values: how a bill is shared between bonus and real
// balance, and which package and bonus a top-up earns. A SplitCase holds one bill with its
// balances and the whole expected WalletUsage, which is compared in one go. The later tests go
// through a customer row, so that the stored cap and expiry date take part as well.
struct SplitCase {
    double bill, real, bonus;
    bool expired;
    // In order: taken from the bonus, taken from the real balance, paid in total, left to pay.
    WalletUsage usage;
};

// The worked examples (cap 15 %), with a bill of 0 and an overdraft that only part of the bill fits.
const SplitCase kSplits[] = {
    {100000, 200000, 50000, false, {15000, 85000, 100000, 0}},
    {99999, 200000, 50000, false, {14999, 85000, 99999, 0}},
    {100000, 200000, 5000, false, {5000, 95000, 100000, 0}},
    {100000, 60000, 50000, true, {0, 60000, 60000, 40000}},
    {100000, 60000, 50000, false, {15000, 60000, 75000, 25000}},
    {0, 60000, 50000, false, {0, 0, 0, 0}},
};

} // namespace

TEST(WalletUsage, SplitsTheWorkedExamples) {
    // The bonus part is the smallest of the cap, the bonus balance and the bill, cut to whole
    // đồng: 15 % of 99,999 is 14,999.85, so 14,999 is used and the real balance pays 85,000. With
    // only 60,000 real, 15,000 + 60,000 leaves 25,000 unpaid.
    for (const SplitCase &c : kSplits)
        EXPECT_EQ(computeWalletUsage(15, c.expired, c.bill, c.bonus, c.real), c.usage) << c.bill << " " << c.real;
}

TEST(WalletUsage, CapComesFromTheCustomerRowTruncatedAndHeldWithinTheBill) {
    const struct {
        std::optional<double> stored;
        int percent;
        double bonusUsed; // of a 100,000 bill with plenty of bonus
    } cases[] = {{std::nullopt, 15, 15000}, {20.0, 20, 20000}, {12.9, 12, 12000}, {-5.0, -5, 0}, {250.0, 250, 100000}};
    // walletCapPercent only truncates, so -5 and 250 come back as they are. The split does the
    // limiting: -5 % uses no bonus, and 250 % of 100,000 stops at the bill.
    for (const auto &c : cases) {
        EXPECT_EQ(walletCapPercent(c.stored), c.percent);
        LoyaltyCustomerModel customer;
        customer.realBalance = 500000;
        customer.bonusBalance = 500000;
        customer.bonusCapPct = c.stored;
        const WalletUsage u = walletUsageFor(customer, 100000);
        EXPECT_EQ(u.bonusUsed, c.bonusUsed) << c.percent;
        EXPECT_EQ(u.paid, 100000) << c.percent; // never more than the bill
    }
}

TEST(WalletUsage, BonusThatExpiredASecondAgoPaysNothing) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-05T09:07:00Z"), Qt::ISODate);
    LoyaltyCustomerModel customer;
    customer.realBalance = 200000;
    customer.bonusBalance = 50000;
    customer.bonusExpiresAt = now.addSecs(-1);
    EXPECT_EQ(walletUsageFor(customer, 100000, now), (WalletUsage{0, 100000, 100000, 0}));
    customer.bonusExpiresAt = now; // not after it yet
    EXPECT_EQ(walletUsageFor(customer, 100000, now).bonusUsed, 15000);
    // No expiry date means the bonus does not expire.
    EXPECT_FALSE(bonusExpired(QDateTime(), now));
}

TEST(WalletUsage, CoversOnlyWhenLessThanOneDongIsLeft) {
    EXPECT_TRUE(walletCovers({0, 99999.5, 99999.5, 0.5}));
    EXPECT_FALSE(walletCovers({0, 99999, 99999, 1}));
}

TEST(TopUpRules, DefaultPackagesPickTheLargestMinimumReached) {
    const QList<TopupPackageModel> defaults = {
        {"a", QString::fromUtf8("Gói Đồng"), 100000, 5, true, 0},
        {"b", QString::fromUtf8("Gói Bạc"), 200000, 10, true, 1},
        {"c", QString::fromUtf8("Gói Vàng"), 500000, 15, true, 2},
        {"d", QString::fromUtf8("Gói Bạch Kim"), 1000000, 20, true, 3},
        {"e", QString::fromUtf8("Gói Kim Cương"), 2000000, 30, true, 4},
    };
    const struct {
        double amount;
        const char *package; // nullptr: none
        double bonus;
    } cases[] = {{150000, "Gói Đồng", 7500},
                 {200000, "Gói Bạc", 20000},
                 {2000000, "Gói Kim Cương", 600000},
                 {99999, nullptr, 0},
                 {0, nullptr, 0},
                 {-5, nullptr, 0}};
    for (const auto &c : cases) {
        const std::optional<TopupPackageModel> p = applicablePackage(defaults, c.amount);
        // No package is compared as an empty name, and bonusFor turns it into a bonus of 0.
        EXPECT_EQ(p ? p->name : QString(), c.package ? QString::fromUtf8(c.package) : QString()) << c.amount;
        EXPECT_EQ(bonusFor(p, c.amount), c.bonus) << c.amount;
    }
    const QList<TopupPackageModel> tenPercent = {{"x", "X", 100000, 10, true, 0}};
    // 33,333.3 is cut down to whole đồng.
    EXPECT_EQ(bonusFor(applicablePackage(tenPercent, 333333), 333333), 33333);
    // The back end's decimal floor: 0.57 % of 10 000 is 57 đ, not the 56 of a product just below 57.
    EXPECT_EQ(bonusFor(TopupPackageModel{"y", "Y", 10000, 0.57, true, 0}, 10000), 57);
    const QList<TopupPackageModel> twins = {{"first", "A", 100000, 5, true, 0}, {"second", "B", 100000, 8, true, 0}};
    // With equal minimums the earlier package in the list wins, although the second gives more.
    EXPECT_EQ(applicablePackage(twins, 100000)->id, QStringLiteral("first"));
}

TEST(TopUpRules, TypedAmountsGroupThousands) {
    const struct {
        const char *typed;
        double amount;
    } cases[] = {{"500.000", 500000}, {"500,000", 500000}, {"500000", 500000}, {"1.5", 0}, {"abc", 0}, {"", 0}};
    // Dots and commas only group thousands, so 1.5 is neither 1.5 nor 15 but no amount, which
    // reads as 0, like text and an empty field.
    for (const auto &c : cases) EXPECT_EQ(typedTopUpAmount(QString::fromUtf8(c.typed)), c.amount) << c.typed;
}
