#pragma once
// A member's pay parameters for one generation, from their salary configuration (or the defaults for a member
// without one), and the record input they make with the member's worked time.
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "modules/tinhluong/rules/PayrollCalc.h"
#include "modules/tinhluong/rules/ShiftAggregation.h"

#include <QList>
#include <QString>
#include <optional>

namespace app::tinhluong {

struct StaffPayConfig {
    QString staffName;
    std::optional<QString> role;
    QString salaryMode = QStringLiteral("M1");
    qint64 baseSalary = 0; // the daily rate for M4
    qint64 hourlyRate = 25000;
    int expectedDays = 26;
    qint64 latePenalty = 50000;
    int otThresholdHundredths = 800;
    int otMultiplierHundredths = 150;
};

// One member of a generation, in the order the generation goes through them.
struct MemberPayConfig {
    QString userId;
    StaffPayConfig config;
};

// With a configuration: its role, mode, rates (the daily rate as base for "M4"), days, penalty and overtime
// rule. Without: role none, "M1", base 0, 25,000 đ/h, 26 days, 50,000 per late arrival, 8 h, 1.5.
StaffPayConfig payConfigFor(const QString &staffName, const std::optional<StaffSalaryConfig> &config);

// For each member with shifts (in their order), the pay parameters from the store's configurations.
QList<MemberPayConfig> buildPayConfigs(const QList<std::pair<QString, StaffShiftSummary>> &members,
                                       const QList<StaffSalaryConfig> &configs);

// The record input of a member: hours, overtime, days and late arrivals from the summary (none: all zero, no
// absence); absent days = expected − worked, never below 0; manual amounts 0.
PayrollInput payrollInputFor(const QString &userId, const StaffPayConfig &config,
                             const std::optional<StaffShiftSummary> &summary);

} // namespace app::tinhluong
