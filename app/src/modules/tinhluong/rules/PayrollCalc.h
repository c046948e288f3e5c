#pragma once
// The pay formulas of the four salary modes, in exact whole numbers: worked time in seconds, money in whole
// đồng, the overtime multiplier in hundredths (150 = 1.5). Products are taken in 128 bits and each amount is
// rounded once to whole đồng, halves away from zero, so a payslip adds up. The back end computes the same
// (private.payroll_pay) when it saves records.
//
//   M1 "Theo giờ"     regular = (total − overtime) × hourly rate, overtime = overtime × hourly × multiplier
//   M2 "Cố định"      regular = base, overtime = overtime × base ÷ 26 ÷ 8 × multiplier, absence = days × base ÷ 26
//   M3 "Cố định+OT"   regular = base, overtime = overtime × hourly × multiplier, absence = days × base ÷ 26
//   M4 "Theo ngày"    regular = work days × daily rate (in baseSalary), overtime = overtime × daily ÷ 8 × multiplier,
//                     absence = days × daily rate
//   any other mode    regular = base, no overtime pay, no absence deduction
//   late = late count × penalty; gross = regular + overtime + bonuses − late − absence − manual; net = max(gross, 0)
#include <QString>
#include <optional>

namespace app::tinhluong {

struct PayrollInput {
    QString userId;
    QString staffName;
    std::optional<QString> role;
    QString salaryMode = QStringLiteral("M1");
    qint64 baseSalary = 0; // the daily rate for M4
    qint64 hourlyRate = 0;
    qint64 totalSeconds = 0;
    qint64 overtimeSeconds = 0;
    int workDays = 0;
    int absentDays = 0;
    int lateCount = 0;
    qint64 latePenalty = 0;
    qint64 bonusRevenue = 0;
    qint64 bonusManual = 0;
    qint64 deductionManual = 0;
    int otMultiplierHundredths = 150;

    double totalHours() const { return double(totalSeconds) / 3600.0; }
    double overtimeHours() const { return double(overtimeSeconds) / 3600.0; }
};

struct PayrollCalcResult {
    qint64 regularPay = 0;
    qint64 overtimePay = 0;
    qint64 lateDeduction = 0;
    qint64 absentDeduction = 0;
    qint64 grossPay = 0;
    qint64 netPay = 0;

    bool operator==(const PayrollCalcResult &) const = default;
};

// Whether pay deducts absent days in `mode` ("M2", "M3", "M4"); in other modes they count as 0.
bool absenceCounts(const QString &mode);

// Throws AppError when an amount does not fit in 64 bits (inputs far beyond any real pay).
PayrollCalcResult calculatePayroll(const PayrollInput &input);

// n ÷ d rounded to a whole number, halves away from zero (d > 0). Throws AppError beyond 64 bits.
qint64 roundDiv(__int128 n, __int128 d);

} // namespace app::tinhluong
