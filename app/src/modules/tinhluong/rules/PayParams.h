#pragma once
// A member's pay parameters for one generation, from their salary configuration (or the defaults for a member
// without one), and the record input they make with the member's worked time.
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "modules/tinhluong/rules/PayrollCalc.h"
#include "modules/tinhluong/rules/ShiftAggregation.h"

#include <QDate>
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

// The days a member is expected to work in the period [from, to]: the configured days of a month, in
// proportion to the period's length against its first month (halves away from zero), never more than
// configured: 26 for 01–31/12 or a February, 6 for 14–20/12.
int expectedDaysIn(int expectedDays, const QDate &from, const QDate &to);

// The record input of a member for the period [from, to]: hours, overtime, days and late arrivals from the
// summary (none: all zero, no absence); absent days = expected days of the period − worked, never below 0,
// and 0 in modes that deduct nothing for absence (absenceCounts); manual amounts 0.
PayrollInput payrollInputFor(const QString &userId, const StaffPayConfig &config,
                             const std::optional<StaffShiftSummary> &summary, const QDate &from, const QDate &to);

} // namespace app::tinhluong
