#pragma once
// One member's pay in one period (`payroll_records`). Money in whole đồng; worked time exactly in seconds, with
// the hours derived from it.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::tinhluong {

struct PayrollRecordModel {
    QString id;
    QString periodId;
    QString userId;
    QString staffName;
    std::optional<QString> role; // none for a member without a salary configuration
    QString salaryMode = QStringLiteral("M1");
    qint64 baseSalary = 0;
    qint64 hourlyRate = 0;
    qint64 totalSeconds = 0;
    qint64 overtimeSeconds = 0;
    double totalHours = 0;
    double overtimeHours = 0;
    int workDays = 0;
    qint64 regularPay = 0;
    qint64 overtimePay = 0;
    qint64 bonusRevenue = 0;
    qint64 bonusManual = 0;
    qint64 deductionLate = 0;
    qint64 deductionAbsent = 0;
    qint64 deductionManual = 0;
    qint64 allowanceTotal = 0;
    qint64 grossPay = 0; // may be below zero
    qint64 netPay = 0;   // never below zero
    int absentDays = 0;
    int lateCount = 0;
    QString paymentStatus = QStringLiteral("pending"); // "pending", "paid" or "hold"
    std::optional<QString> paymentMethod;
    std::optional<QString> paidAt;
    std::optional<QString> note;
    QString createdAt;

    bool isPaid() const { return paymentStatus == QLatin1String("paid"); }

    // Numbers may be integers or reals. Throws RowFormatError for a row without id, period, member or name.
    static PayrollRecordModel fromMap(const Json &row);
};

} // namespace app::tinhluong
