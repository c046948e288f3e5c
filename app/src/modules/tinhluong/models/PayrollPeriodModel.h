#pragma once
// One pay run of a store (`payroll_periods`): "draft" → "pending_review" → "approved" → "paid".
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::tinhluong {

struct PayrollPeriodModel {
    QString id;
    QString storeId;
    QString name;
    QString periodType = QStringLiteral("monthly");
    QString fromDate; // "yyyy-MM-dd"
    QString toDate;   // inclusive
    QString status = QStringLiteral("draft");
    qint64 totalAmount = 0; // sum of the records' net pay
    std::optional<QString> note;
    std::optional<QString> lockedAt;
    std::optional<QString> paidAt;
    QString createdAt;

    bool isDraft() const { return status == QLatin1String("draft"); }
    bool isApproved() const { return status == QLatin1String("approved"); }
    // The same period with another total.
    PayrollPeriodModel copyWith(qint64 total) const;

    // Throws RowFormatError for a row without id, store or name.
    static PayrollPeriodModel fromMap(const Json &row);
};

// "Nháp", "Chờ duyệt", "Đã duyệt", "Đã trả"; any other status unchanged.
QString periodStatusLabel(const QString &status);

} // namespace app::tinhluong
