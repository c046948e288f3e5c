#pragma once
// A `topup_packages` row: a top-up of at least `minAmount` earns `bonusPct` percent of it as bonus.
#include <velico/Json.h>

#include <QString>

namespace app {

struct TopupPackageModel {
    QString id;
    QString name;
    double minAmount = 0; // đồng
    double bonusPct = 0;  // percent
    bool isActive = true;
    int sortOrder = 0;

    // Throws RowFormatError without a text `id` and `name` and numbers `min_amount` and `bonus_pct`.
    static TopupPackageModel fromMap(const Json &row);
    bool operator==(const TopupPackageModel &) const = default;
};

} // namespace app
