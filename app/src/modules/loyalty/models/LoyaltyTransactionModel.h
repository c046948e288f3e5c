#pragma once
// A `loyalty_transactions` row: the points one sale earned and used.
#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

struct LoyaltyTransactionModel {
    QString id;
    double ptsEarned = 0;
    double ptsUsed = 0;
    std::optional<QString> note;
    QString createdAt;        // as stored, empty when missing
    QDateTime createdInstant; // createdAt read as an instant (UTC); invalid when it does not read as one

    // Throws RowFormatError without a text `id` and `customer_id`.
    static LoyaltyTransactionModel fromMap(const Json &row);
    bool operator==(const LoyaltyTransactionModel &) const = default;
};

} // namespace app
