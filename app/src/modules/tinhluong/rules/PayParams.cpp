/*
 * Prepares the payroll calculation's input in two stages. buildPayConfigs first pairs each member
 * who has shifts with pay parameters, and payrollInputFor later merges those parameters with the
 * worked time. Absence is derived in that second stage, because it depends on the period's dates.
 */
#include "modules/tinhluong/rules/PayParams.h"

#include <QHash>
#include <algorithm>

namespace app::tinhluong {

StaffPayConfig payConfigFor(const QString &staffName, const std::optional<StaffSalaryConfig> &config) {
    StaffPayConfig p;
    p.staffName = staffName;
    // Only the name is set here; the rest keeps the defaults of StaffPayConfig.
    if (!config) return p;
    p.role = config->role;
    p.salaryMode = config->salaryMode;
    // In M4 baseSalary carries a daily rate, so read it together with salaryMode.
    p.baseSalary = config->salaryMode == QLatin1String("M4") ? config->dailyRate : config->baseSalary;
    p.hourlyRate = config->hourlyRate;
    p.expectedDays = config->expectedDays;
    p.latePenalty = config->deductionPerLate;
    p.otThresholdHundredths = config->otThresholdHundredths;
    p.otMultiplierHundredths = config->otMultiplierHundredths;
    return p;
}

QList<MemberPayConfig> buildPayConfigs(const QList<std::pair<QString, StaffShiftSummary>> &members,
                                       const QList<StaffSalaryConfig> &configs) {
    QHash<QString, StaffSalaryConfig> byUser;
    // insert replaces an earlier entry, so the last configuration listed for a user wins.
    for (const StaffSalaryConfig &c : configs) byUser.insert(c.userId, c);
    QList<MemberPayConfig> out;
    for (const auto &[userId, summary] : members) {
        const auto found = byUser.constFind(userId);
        const std::optional<StaffSalaryConfig> config =
            found == byUser.constEnd() ? std::nullopt : std::optional<StaffSalaryConfig>(*found);
        out << MemberPayConfig{userId, payConfigFor(summary.staffName, config)};
    }
    return out;
}

int expectedDaysIn(int expectedDays, const QDate &from, const QDate &to) {
    // Both end days count: 14 to 20 December is 6 + 1 = 7 days.
    const qint64 periodDays = from.daysTo(to) + 1;
    const int monthDays = from.daysInMonth();
    // An invalid start date has 0 days in its month, so this also prevents a division by zero.
    if (expectedDays <= 0 || periodDays <= 0 || monthDays <= 0) return 0;
    // For that week, 26 × 7 / 31 = 5.87 rounds to 6. A period of 62 days from 1 December would
    // give 52, which the minimum caps at 26.
    return int(std::min<qint64>(expectedDays, roundDiv(__int128(expectedDays) * periodDays, monthDays)));
}

PayrollInput payrollInputFor(const QString &userId, const StaffPayConfig &config,
                             const std::optional<StaffShiftSummary> &summary, const QDate &from, const QDate &to) {
    PayrollInput in;
    in.userId = userId;
    in.staffName = config.staffName;
    in.role = config.role;
    in.salaryMode = config.salaryMode;
    in.baseSalary = config.baseSalary;
    in.hourlyRate = config.hourlyRate;
    in.latePenalty = config.latePenalty;
    in.otMultiplierHundredths = config.otMultiplierHundredths;
    if (summary) {
        in.totalSeconds = summary->totalSeconds;
        in.overtimeSeconds = summary->overtimeSeconds;
        in.workDays = summary->workDays;
        in.lateCount = summary->lateCount;
        // Extra days worked don't become negative absence: 8 worked against 6 expected gives 0.
        if (absenceCounts(config.salaryMode))
            in.absentDays = std::max(0, expectedDaysIn(config.expectedDays, from, to) - summary->workDays);
    }
    return in;
}

} // namespace app::tinhluong
