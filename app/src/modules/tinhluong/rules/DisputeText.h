#pragma once
// The words of payslip disputes: subjects ("total_hours" "Giờ làm sai", "overtime" "Tăng ca sai", "deduction"
// "Khấu trừ sai", "other" "Vấn đề khác"; another key is shown as it is) and the sending day.
#include <velico/Json.h>

#include <QString>
#include <QStringList>

namespace app::tinhluong {

// The subjects in the order the dispute sheet offers them.
const QStringList &disputeFields();
QString disputeFieldLabel(const QString &field);

// Columns of a dispute row: `field` ("other" when missing), `status` ("open" when missing), `message`, `reply`
// and `id` ("" when missing).
QString disputeField(const Json &row);
QString disputeStatus(const Json &row);
QString disputeText(const Json &row, const char *column);

// created_at as two-digit day "/" two-digit month in local time; "" when it is not a readable instant.
QString disputeDate(const QString &createdAt);

} // namespace app::tinhluong
