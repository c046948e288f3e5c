#pragma once
// What the loyalty streams make of the whole list of a store's rows: each filters, sorts and cuts anew.
// A row that cannot be read (a required column missing or of the wrong kind) is left out of the list.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/models/LoyaltyRewardModel.h"
#include "modules/loyalty/models/LoyaltyTransactionModel.h"

#include <velico/Json.h>

#include <QList>
#include <QString>

namespace app::loyaltylists {

inline constexpr int kTopCustomers = 30;

// Customers whose is_deleted is not true (null counts as not deleted), highest total spent first.
QList<LoyaltyCustomerModel> customers(const QList<Json> &rows);
// Of those, the ones with more than 0 points, most points first, at most 30.
QList<LoyaltyCustomerModel> topCustomers(const QList<Json> &rows);
// Rewards whose is_active is exactly true, fewest points first.
QList<LoyaltyRewardModel> rewards(const QList<Json> &rows);
// One customer's rows, newest first by their parsed instant; rows without a readable time last.
QList<LoyaltyTransactionModel> history(const QList<Json> &rows, const QString &customerId);

} // namespace app::loyaltylists
