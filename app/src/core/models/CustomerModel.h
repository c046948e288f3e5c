#pragma once
// One row of `customers` as the shared customer repository reads it.
#include <velico/Json.h>

#include <QString>

namespace app {

struct CustomerModel {
    QString id;
    QString name;
    double loyaltyPts = 0;
    double totalSpent = 0;
    int visitCount = 0;  // a real in the row is truncated

    // Missing or null numbers read as 0. Throws RowFormatError when `id` or `name` is not text, a number column
    // holds something else, or `store_id`, `phone`, `email`, `note` are not text / `is_deleted` not a boolean.
    static CustomerModel fromMap(const Json &row);
};

} // namespace app
