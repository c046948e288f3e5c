#pragma once
// A `customers` row as the loyalty module reads it: contact, points, spend, visits and the wallet.
#include "core/models/RowReader.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

struct LoyaltyCustomerModel {
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> note;
    double loyaltyPts = 0;
    double totalSpent = 0;
    int visitCount = 0; // a real in the row is truncated
    double realBalance = 0;
    double bonusBalance = 0;
    // The wallet's bonus rules: the cap in percent of a bill (none: 15) and the instant after which the whole
    // bonus balance is not usable (invalid: no expiry, also when the stored text does not read as an instant).
    std::optional<double> bonusCapPct;
    QDateTime bonusExpiresAt;

    // Missing or null numbers read as 0. Throws RowFormatError when `id` or `name` is not text, or a column
    // holds a value of the wrong kind.
    static LoyaltyCustomerModel fromMap(const Json &row);
    bool operator==(const LoyaltyCustomerModel &) const = default;
};

} // namespace app
