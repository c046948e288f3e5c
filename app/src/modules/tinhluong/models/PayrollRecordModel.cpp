/*
 * Reads a pay record from its row, with the identifying columns required and the rest defaulted.
 * Worked time is settled in seconds first, and the hours are then computed from those seconds, so
 * the two can't disagree within one model.
 */
#include "modules/tinhluong/models/PayrollRecordModel.h"

#include "modules/tinhluong/models/PayrollRowReading.h"

#include <cmath>

namespace app::tinhluong {

namespace {

// Seconds from the exact column, else from the hours column.
qint64 secondsOf(const Json &row, const RowReader &r, const char *secondsColumn, const char *hoursColumn) {
    // An explicit null counts as a missing column, so the hours are used then as well. moneyColumn
    // serves here as a reader of whole numbers; the value is seconds, not money.
    if (row.contains(secondsColumn) && !row.at(secondsColumn).is_null()) return moneyColumn(row, r, secondsColumn);
    // Rounds to the nearest second, because a product that lands just under a whole number would
    // lose a second if truncated. 7.5 hours give 27000.
    return qint64(std::llround(r.number(hoursColumn, 0) * 3600.0));
}

} // namespace

PayrollRecordModel PayrollRecordModel::fromMap(const Json &row) {
    const RowReader r(row, "payroll_records");
    PayrollRecordModel m;
    m.id = r.requiredText("id");
    m.periodId = r.requiredText("period_id");
    m.userId = r.requiredText("user_id");
    m.staffName = r.requiredText("staff_name");
    m.role = r.optionalText("role");
    m.salaryMode = r.text("salary_mode", QStringLiteral("M1"));
    m.baseSalary = moneyColumn(row, r, "base_salary");
    m.hourlyRate = moneyColumn(row, r, "hourly_rate");
    m.totalSeconds = secondsOf(row, r, "total_seconds", "total_hours");
    m.overtimeSeconds = secondsOf(row, r, "overtime_seconds", "overtime_hours");
    // Taken from the seconds even when the row has its own hours column: 27000 seconds give 7.5.
    m.totalHours = double(m.totalSeconds) / 3600.0;
    m.overtimeHours = double(m.overtimeSeconds) / 3600.0;
    m.workDays = r.wholeNumber("work_days", 0);
    m.regularPay = moneyColumn(row, r, "regular_pay");
    m.overtimePay = moneyColumn(row, r, "overtime_pay");
    m.bonusRevenue = moneyColumn(row, r, "bonus_revenue");
    m.bonusManual = moneyColumn(row, r, "bonus_manual");
    m.deductionLate = moneyColumn(row, r, "deduction_late");
    m.deductionAbsent = moneyColumn(row, r, "deduction_absent");
    m.deductionManual = moneyColumn(row, r, "deduction_manual");
    m.allowanceTotal = moneyColumn(row, r, "allowance_total");
    m.grossPay = moneyColumn(row, r, "gross_pay");
    m.netPay = moneyColumn(row, r, "net_pay");
    m.absentDays = r.wholeNumber("absent_days", 0);
    m.lateCount = r.wholeNumber("late_count", 0);
    m.paymentStatus = r.text("payment_status", QStringLiteral("pending"));
    m.paymentMethod = r.optionalText("payment_method");
    m.paidAt = anyText(row, "paid_at");
    m.note = r.optionalText("note");
    m.createdAt = r.text("created_at", QString());
    return m;
}

} // namespace app::tinhluong
