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
    worked.workDays = 20;

    const QList<MemberPayConfig> built =
        buildPayConfigs({{QStringLiteral("u1"), worked}, {QStringLiteral("u2"), worked}}, {daily});
    ASSERT_EQ(built.size(), 2);
    EXPECT_EQ(built[0].config.salaryMode, "M4");
    EXPECT_EQ(built[1].config.salaryMode, "M1");
    EXPECT_EQ(built[1].config.hourlyRate, 25000);
}

// Absent days are the ones pay deducts: only where the mode deducts them, and out of the days the period
// expects (the configured days of a month, in proportion to the period's length).
TEST(PayParams, AbsentDaysFollowTheModeAndThePeriodsLength) {
    const QDate dec1(2026, 12, 1), dec14(2026, 12, 14), dec20(2026, 12, 20), dec31(2026, 12, 31);
    const QDate feb1(2026, 2, 1), feb28(2026, 2, 28);
    struct Case {
        const char *mode;
        int expected;
        std::optional<int> workDays; // none: no shifts
        QDate from, to;
        int absent;
    };
    const Case cases[] = {
        {"M1", 26, 1, dec1, dec31, 0}, // by the hour: absence deducts nothing, so none is counted
        {"M1", 26, 1, dec14, dec20, 0}, {"M5", 26, 1, dec1, dec31, 0},
        {"M2", 26, 20, dec1, dec31, 6}, // a calendar month keeps the configured days
        {"M3", 26, 20, feb1, feb28, 6}, // February too
        {"M2", 26, 1, dec14, dec20, 5}, // a week expects 26 × 7 / 31 ≈ 6 days
        {"M4", 26, 28, dec1, dec31, 0}, // more days than expected
        {"M4", 22, 20, dec1, dec31, 2}, {"M2", 26, std::nullopt, dec1, dec31, 0},
    };
    for (const Case &c : cases) {
        StaffPayConfig config;
        config.salaryMode = QString::fromLatin1(c.mode);
        config.expectedDays = c.expected;
        std::optional<StaffShiftSummary> summary;
        if (c.workDays) {
            summary.emplace();
            summary->workDays = *c.workDays;
        }
        EXPECT_EQ(payrollInputFor(QStringLiteral("u1"), config, summary, c.from, c.to).absentDays, c.absent)
            << c.mode << " " << c.expected << " " << c.from.toString(Qt::ISODate).toStdString() << "–"
            << c.to.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(expectedDaysIn(26, dec14, dec20), 6);
    EXPECT_EQ(expectedDaysIn(26, QDate(2026, 1, 15), QDate(2026, 2, 14)), 26); // a month across two
    EXPECT_EQ(expectedDaysIn(26, dec1, QDate(2027, 1, 31)), 26);               // never more than configured
}
