#pragma once
// The loyalty module's access to customers' points and wallets, rewards, top-up packages and point history.
//
// Reads that the loyalty cells make take the store as an argument (the cells follow the session's current
// store, so a store switch never reads with the previous one); without a store they give empty lists and zero
// figures. Writes use the current store of the preferences and fail with "Chưa chọn quán" without one.
// Balances and packages seeding change only through back-end functions (one transaction each), so devices working
// at the same moment never lose each other's change; points change only inside the sales' own functions. The back
// end takes top-ups, rewards and packages only from members who may open the loyalty module.
#include "core/repositories/KeptSave.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/models/LoyaltyRewardModel.h"
#include "modules/loyalty/models/LoyaltyStats.h"
#include "modules/loyalty/models/LoyaltyTransactionModel.h"
#include "modules/loyalty/models/TopupPackageModel.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "platform/async/Stream.h"
#include "platform/backend/RepositoryBase.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// One wallet top-up. `opId` names the operation: a retry of the same top-up sends the same id and is counted once.
struct WalletTopUp {
    QString opId;
    QString customerId;
    QString customerName;      // for the cash-book text; empty: "Khách hàng"
    double amount = 0;         // real money received
    double bonus = 0;          // the bonus shown: the store's package bonus, or 0 (the back end refuses others)
    std::optional<int> months; // the bonus term (6, 12 or 24); none keeps the customer's expiry
};

// The customer's wallet after a top-up, and what the top-up came to. A repeated op id writes nothing: the
// balances are those the first call answered, `outcome` StoredSame or StoredDifferent, and `stored` the amount,
// bonus and term the op id topped up (none when the server does not remember them).
struct WalletBalances {
    double realBalance = 0;
    double bonusBalance = 0;
    QDateTime bonusExpiresAt; // invalid: none
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    std::optional<WalletTopUp> stored;
};

class LoyaltyRepository : protected platform::backend::RepositoryBase {
public:
    // ---- live lists of the given store: the whole list after every change (robust row streams)

    // Customers whose is_deleted is not true, highest total spent first.
    platform::Stream<QList<LoyaltyCustomerModel>> watchCustomers(std::optional<QString> store) const;
    // Customers with more than 0 points, most first, at most 30.
    platform::Stream<QList<LoyaltyCustomerModel>> watchTopCustomers(std::optional<QString> store) const;
    // Active rewards, fewest points first.
    platform::Stream<QList<LoyaltyRewardModel>> watchRewards(std::optional<QString> store) const;
    // One customer's point history, newest first (follows that customer's rows only).
    platform::Stream<QList<LoyaltyTransactionModel>> watchTransactions(std::optional<QString> store,
                                                                       QString customerId) const;

    // The figures over all of the store's customers and loyalty transactions; failures reach the caller.
    QCoro::Task<LoyaltyStats> getStats(std::optional<QString> store) const;

    // Inserts an active reward without a discount amount into the current store. With `id` (kept across a sheet's
    // retries) an id stored before with another name or points throws rows::StoredDifferently.
    QCoro::Task<> createReward(QString name, double ptsRequired, std::optional<QString> id = std::nullopt) const;
    // Hides the customer (is_deleted true, nothing else). Fails with "Không tìm thấy khách hàng" when no row of
    // the current store was changed.
    QCoro::Task<> hideCustomer(QString customerId) const;

    // ---- the wallet

    // Raises the balances, writes the movements and books the amount as cash income, all in one transaction.
    // Fails with "Số tiền nạp phải lớn hơn 0", "Chưa chọn quán", "Không tìm thấy khách hàng" or the back end's
    // refusal. A repeated op id writes nothing and says what it topped up (see WalletBalances).
    QCoro::Task<WalletBalances> topUpWallet(WalletTopUp topUp) const;

    // ---- top-up packages

    // The store's active packages, smallest minimum first.
    QCoro::Task<QList<TopupPackageModel>> getPackages(std::optional<QString> store) const;
    // Adds or replaces the package (matched on its id) in the current store.
    QCoro::Task<> upsertPackage(TopupPackageModel package) const;
    // Marks the package inactive.
    QCoro::Task<> deletePackage(QString packageId) const;
    // The five default packages when the current store has never had a package (answers how many were added).
    QCoro::Task<int> seedDefaultPackagesIfEmpty() const;
    // The same for the "Tải gói mặc định" button: when the current store has no active package.
    QCoro::Task<int> loadDefaultPackages() const;
};

} // namespace app
