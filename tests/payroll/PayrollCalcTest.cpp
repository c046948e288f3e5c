#include "PayrollCases.h"

#include "modules/tinhluong/rules/PayParams.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace app::tinhluong;

TEST(PayrollCalc, CasesAddUpInWholeDong) {
    for (const payrollcases::PayCase &c : payrollcases::payCases()) {
        const PayrollCalcResult r = calculatePayroll(c.in);
        EXPECT_EQ(r, c.out) << c.name << ": " << r.regularPay << " " << r.overtimePay << " " << r.lateDeduction << " "
                            << r.absentDeduction << " " << r.grossPay << " " << r.netPay;
        EXPECT_EQ(r.grossPay, r.regularPay + r.overtimePay - r.lateDeduction - r.absentDeduction) << c.name;
    }
}

TEST(PayrollCalc, RoundDivHalvesAwayAndRefusesOverflow) {
    EXPECT_EQ(roundDiv(5, 2), 3);
    EXPECT_EQ(roundDiv(-5, 2), -3);
    EXPECT_EQ(roundDiv(4, 3), 1);
    EXPECT_EQ(roundDiv(-4, 3), -1);
    PayrollInput huge;
    huge.salaryMode = QStringLiteral("M4");
    huge.baseSalary = 9000000000000000000LL;
    huge.workDays = 10;
    EXPECT_THROW(calculatePayroll(huge), platform::AppError);
}

TEST(PayParams, DefaultsWithoutConfigurationAndConfiguredValues) {
    const StaffPayConfig none = payConfigFor(QStringLiteral("An"), std::nullopt);
    EXPECT_EQ(none.staffName, "An");
    EXPECT_FALSE(none.role);
    EXPECT_EQ(none.salaryMode, "M1");
    EXPECT_EQ(none.baseSalary, 0);
    EXPECT_EQ(none.hourlyRate, 25000);
    EXPECT_EQ(none.expectedDays, 26);
    EXPECT_EQ(none.latePenalty, 50000);
    EXPECT_EQ(none.otThresholdHundredths, 800);
    EXPECT_EQ(none.otMultiplierHundredths, 150);

    StaffSalaryConfig daily;
    daily.userId = QStringLiteral("u1");
    daily.salaryMode = QStringLiteral("M4");
    daily.baseSalary = 7000000;
    daily.dailyRate = 300000;
    daily.hourlyRate = 0; // a configured member with no hourly rate is paid 0, not 25,000
    daily.role = QStringLiteral("Pha chế");
    const StaffPayConfig p = payConfigFor(QStringLiteral("Bình"), daily);
    EXPECT_EQ(p.baseSalary, 300000);
    EXPECT_EQ(p.hourlyRate, 0);
    EXPECT_EQ(p.role, QStringLiteral("Pha chế"));

    StaffShiftSummary worked;
    worked.workDays = 28; // more days than expected: no absence
    EXPECT_EQ(payrollInputFor(QStringLiteral("u1"), p, worked).absentDays, 0);
    worked.workDays = 20;
    EXPECT_EQ(payrollInputFor(QStringLiteral("u1"), p, worked).absentDays, 6);
    EXPECT_EQ(payrollInputFor(QStringLiteral("u1"), p, std::nullopt).absentDays, 0);

    const QList<MemberPayConfig> built =
        buildPayConfigs({{QStringLiteral("u1"), worked}, {QStringLiteral("u2"), worked}}, {daily});
    ASSERT_EQ(built.size(), 2);
    EXPECT_EQ(built[0].config.salaryMode, "M4");
    EXPECT_EQ(built[1].config.salaryMode, "M1");
    EXPECT_EQ(built[1].config.hourlyRate, 25000);
}
