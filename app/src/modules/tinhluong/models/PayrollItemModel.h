#pragma once
// A hand-made adjustment of a record (`payroll_items`): "bonus" and "allowance" add, "deduction" subtracts
// (stored as a positive amount).
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::tinhluong {

struct PayrollItemModel {
    QString id;
    QString itemType;
    QString label;
    qint64 amount = 0;
    bool isAuto = false;
    std::optional<QString> note;
    QString createdAt;

    bool isAddition() const { return itemType == QLatin1String("bonus") || itemType == QLatin1String("allowance"); }
    bool isDeduction() const { return itemType == QLatin1String("deduction"); }

    // Throws RowFormatError for a row without id, type, label or a numeric amount.
    static PayrollItemModel fromMap(const Json &row);
};

} // namespace app::tinhluong
