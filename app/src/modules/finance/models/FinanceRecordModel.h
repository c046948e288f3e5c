#pragma once
// One row of `finance_records` as the cash book shows it.
#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

// The two record types.
inline const QString kIncome = QStringLiteral("income");
inline const QString kExpense = QStringLiteral("expense");

struct FinanceRecordModel {
    QString id;
    QString type; // "income" or "expense"; any other type is shown as an expense
    double amount = 0;
    std::optional<QString> description;
    bool isAuto = false;
    QDateTime recordedAt; // UTC

    bool isIncome() const { return type == QStringLiteral("income"); }

    // `id` and `type` must be text and `amount` a number; `category_id`, `fund_type` text or null; a missing
    // `is_auto` reads as false. A missing or unreadable `recorded_at` takes `readAt` (the time of the read).
    // Throws RowFormatError for a row of the wrong shape, so one bad row fails the whole read.
    static FinanceRecordModel fromMap(const Json &row, const QDateTime &readAt = QDateTime::currentDateTimeUtc());

    bool operator==(const FinanceRecordModel &) const = default;
};

} // namespace app
