/*
 * Turns one member's PayrollInput into the amounts of a payslip. calculatePayroll widens the
 * inputs, picks regular and overtime pay by salary mode, takes the late and absence deductions,
 * then sums the already rounded parts into gross and net. roundDiv and narrow bring wide results
 * back to 64 bits and throw when one does not fit.
 */
#include "modules/tinhluong/rules/PayrollCalc.h"

#include "platform/errors/AppError.h"

#include <limits>

namespace app::tinhluong {

namespace {

using Wide = __int128;

qint64 narrow(Wide value) {
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        throw platform::AppError(QStringLiteral("Số tiền lương vượt quá giới hạn"));
    return qint64(value);
}

constexpr Wide kSecondsPerHour = 3600;
constexpr Wide kHundredths = 100;

} // namespace

qint64 roundDiv(Wide n, Wide d) {
    // Rounds on the magnitude because integer division truncates toward zero: −5 ÷ 2 gives (10 +
    // 2) / 4 = 3, then −3.
    const Wide magnitude = n < 0 ? -n : n;
    const Wide q = (2 * magnitude + d) / (2 * d);
    return narrow(n < 0 ? -q : q);
}

bool absenceCounts(const QString &mode) {
    return mode == QLatin1String("M2") || mode == QLatin1String("M3") || mode == QLatin1String("M4");
}

PayrollCalcResult calculatePayroll(const PayrollInput &in) {
    const Wide overtime = in.overtimeSeconds;
    const Wide regularSeconds = Wide(in.totalSeconds) - overtime;
    const Wide m = in.otMultiplierHundredths;
    const Wide base = in.baseSalary;
    const Wide hourly = in.hourlyRate;

    PayrollCalcResult r;
    if (in.salaryMode == QLatin1String("M1")) {
        r.regularPay = roundDiv(regularSeconds * hourly, kSecondsPerHour);
        r.overtimePay = roundDiv(overtime * hourly * m, kSecondsPerHour * kHundredths);
    } else if (in.salaryMode == QLatin1String("M2")) {
        r.regularPay = in.baseSalary;
        // One division at the end keeps the rounding single: 7,200 s of overtime on a base of
        // 5,200,000 at 150 gives 75,000.
        r.overtimePay = roundDiv(overtime * base * m, kSecondsPerHour * 26 * 8 * kHundredths);
    } else if (in.salaryMode == QLatin1String("M3")) {
        r.regularPay = in.baseSalary;
        r.overtimePay = roundDiv(overtime * hourly * m, kSecondsPerHour * kHundredths);
    } else if (in.salaryMode == QLatin1String("M4")) {
        r.regularPay = narrow(Wide(in.workDays) * base);
        r.overtimePay = roundDiv(overtime * base * m, kSecondsPerHour * 8 * kHundredths);
    } else {
        r.regularPay = in.baseSalary;
        r.overtimePay = 0;
    }
    // In M1, overtime above the total makes regularSeconds negative; the floor stops that from
    // reducing gross pay.
    if (r.regularPay < 0) r.regularPay = 0;

    r.lateDeduction = narrow(Wide(in.lateCount) * in.latePenalty);
    if (in.salaryMode == QLatin1String("M2") || in.salaryMode == QLatin1String("M3"))
        r.absentDeduction = roundDiv(Wide(in.absentDays) * base, 26);
    else if (in.salaryMode == QLatin1String("M4"))
        r.absentDeduction = narrow(Wide(in.absentDays) * base);

    // Widening the first operand makes the whole chain 128-bit, so only the final sum has to fit
    // in 64 bits.
    r.grossPay = narrow(Wide(r.regularPay) + r.overtimePay + in.bonusRevenue + in.bonusManual - r.lateDeduction -
                        r.absentDeduction - in.deductionManual);
    r.netPay = r.grossPay >= 0 ? r.grossPay : 0;
    return r;
}

} // namespace app::tinhluong
