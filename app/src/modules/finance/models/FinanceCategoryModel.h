#pragma once
// One row of `finance_categories` (seeded with the store; the cash book only reads them).
#include <velico/Json.h>

#include <QString>

namespace app {

struct FinanceCategoryModel {
    QString id;
    QString name;

    // `id`, `name` and `type` must be text, `icon` and `color` text or null, `is_system` a boolean or null;
    // otherwise RowFormatError.
    static FinanceCategoryModel fromMap(const Json &row);

    bool operator==(const FinanceCategoryModel &) const = default;
};

} // namespace app
