#pragma once
// The pay cases both computations must agree on: calculatePayroll here, private.payroll_pay on the back end
// (payroll_live). Worked time in seconds, money in đồng, multipliers in hundredths.
#include "modules/tinhluong/rules/PayrollCalc.h"

#include <vector>

namespace payrollcases {

struct PayCase {
    const char *name;
    app::tinhluong::PayrollInput in;
    app::tinhluong::PayrollCalcResult out;
};

inline app::tinhluong::PayrollInput input(const char *mode, qint64 base, qint64 hourly, qint64 totalSeconds,
                                          qint64 overtimeSeconds, int workDays, int absentDays, int lateCount,
                                          qint64 latePenalty, int multiplier) {
    app::tinhluong::PayrollInput in;
    in.salaryMode = QString::fromLatin1(mode);
    in.baseSalary = base;
    in.hourlyRate = hourly;
    in.totalSeconds = totalSeconds;
    in.overtimeSeconds = overtimeSeconds;
    in.workDays = workDays;
    in.absentDays = absentDays;
    in.lateCount = lateCount;
    in.latePenalty = latePenalty;
    in.otMultiplierHundredths = multiplier;
    return in;
}

// {regular, overtime, late, absence, gross, net}
inline std::vector<PayCase> payCases() {
    constexpr qint64 h = 3600;
    return {
        // 9 h 30 min and 7 h 59 min (59 s dropped) at 25,000 đ/h: 399,583.33 regular is paid 399,583.
        {"hourly_rounded_once",
         input("M1", 0, 25000, (570 + 479) * 60, 5400, 2, 0, 0, 50000, 150),
         {399583, 56250, 0, 0, 455833, 455833}},
        {"fixed_overtime_and_absence",
         input("M2", 7800000, 0, 190 * h, 2 * h, 24, 2, 0, 50000, 150),
         {7800000, 112500, 0, 600000, 7312500, 7312500}},
        // Expected days 22 change nothing: the rate still divides by 26.
        {"fixed_divides_by_26",
         input("M2", 7800000, 0, 150 * h, 0, 20, 2, 0, 50000, 150),
         {7800000, 0, 0, 600000, 7200000, 7200000}},
        {"daily_rate",
         input("M4", 300000, 0, 164 * h, 4 * h, 20, 0, 0, 50000, 200),
         {6000000, 300000, 0, 0, 6300000, 6300000}},
        {"hourly_absence_deducts_nothing_late_does",
         input("M1", 0, 25000, 8 * h, 0, 1, 3, 3, 50000, 150),
         {200000, 0, 150000, 0, 50000, 50000}},
        {"fixed_ot_late_and_absence",
         input("M3", 6000000, 30000, 100 * h, 5400, 12, 1, 2, 50000, 150),
         {6000000, 67500, 100000, 230769, 5736731, 5736731}},
        // 1,000,025 ÷ 26 = 38,462.5: halves away from zero.
        {"absence_half_rounds_up",
         input("M2", 1000025, 0, 0, 0, 0, 1, 0, 0, 150),
         {1000025, 0, 0, 38463, 961562, 961562}},
        {"deductions_beyond_pay",
         input("M1", 0, 10000, 1 * h, 0, 1, 0, 1, 30000, 150),
         {10000, 0, 30000, 0, -20000, 0}},
        {"other_mode_base_only",
         input("M5", 5000000, 25000, 10 * h, 2 * h, 1, 4, 0, 50000, 150),
         {5000000, 0, 0, 0, 5000000, 5000000}},
        {"nothing_worked", input("M1", 0, 25000, 0, 0, 0, 0, 0, 50000, 150), {0, 0, 0, 0, 0, 0}},
    };
}

} // namespace payrollcases
