/*
 * Reads a member's salary settings from a row, filling gaps with defaults. Decimal columns are
 * kept as whole hundredths, so later sums need not carry binary fractions.
 */
#include "modules/tinhluong/models/StaffSalaryConfig.h"

#include "modules/tinhluong/models/PayrollRowReading.h"

#include <cmath>

namespace app::tinhluong {

namespace {
// A numeric(…, 2) column in hundredths.
int hundredthsColumn(const RowReader &r, const char *column, int fallback) {
    // The fallback arrives in hundredths but the reader works in the column's own unit, so 800 is
    // passed as 8.0 and comes back as 800.
    const double value = r.number(column, fallback / 100.0);
    // Rounding matters: 1.15 * 100 is slightly under 115 in binary and would truncate to 114.
    return int(std::llround(value * 100.0));
}
} // namespace

StaffSalaryConfig StaffSalaryConfig::fromMap(const Json &row) {
    const RowReader r(row, "staff_salary_configs");
    StaffSalaryConfig c;
    c.id = r.requiredText("id");
    // The value is dropped; the call only makes a row without a store fail.
    r.requiredText("store_id");
    c.userId = r.requiredText("user_id");
    c.staffName = r.text("staff_name", QString());
    c.role = r.text("role", QString());
    c.salaryMode = r.text("salary_mode", QStringLiteral("M1"));
    c.baseSalary = moneyColumn(row, r, "base_salary");
    c.hourlyRate = moneyColumn(row, r, "hourly_rate");
    c.dailyRate = moneyColumn(row, r, "daily_rate");
    c.expectedDays = r.wholeNumber("expected_days", 26);
    c.deductionPerLate = moneyColumn(row, r, "deduction_per_late", 50000);
    c.otThresholdHundredths = hundredthsColumn(r, "ot_threshold_hours", 800);
    c.otMultiplierHundredths = hundredthsColumn(r, "ot_multiplier", 150);
    return c;
}

} // namespace app::tinhluong
