/*
 * Checks the text and JSON edges of payroll: amounts, labels and dates turned into display text,
 * rows turned into models, and the salary form in both directions. Display helpers fall back to a
 * plain value on unknown or unreadable input, while row readers fill in some absent fields but
 * throw RowFormatError on others. The form goes from initialSalaryForm through typed edits to
 * parseSalaryForm, which returns a config or throws an AppError with a message for the user.
 */
#include "modules/tinhluong/models/MyPayslipEntry.h"
#include "modules/tinhluong/models/PayrollItemModel.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/StaffSalaryConfig.h"
#include "modules/tinhluong/rules/DisputeText.h"
#include "modules/tinhluong/rules/Hundredths.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/SalaryForm.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "core/models/RowReader.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace app::tinhluong;

TEST(PayrollText, MoneyRoundsHalvesAwayWithDotsAndDong) {
    EXPECT_EQ(_fmtMoney(1500000), "1.500.000đ");
    EXPECT_EQ(_fmtMoney(qint64(-120000)), "-120.000đ");
    EXPECT_EQ(_fmtMoney(0), "0đ");
    EXPECT_EQ(_fmtMoney(999.5), "1.000đ");
    EXPECT_EQ(_fmtMoney(12345.4), "12.345đ");
    // Rounds to zero, and the minus sign must go with it: "0đ", not "-0đ".
    EXPECT_EQ(_fmtMoney(-0.4), "0đ");
    EXPECT_EQ(_fmtM(2500000), _fmtMoney(2500000));
    // Halves move away from zero on the negative side too, so -1.5 becomes -2, not -1.
    EXPECT_EQ(_fmtM2(-1.5), "-2đ");
    EXPECT_EQ(_minusMoney(50000), "-50.000đ");
    EXPECT_EQ(thousandsK(25000), "25K");
    // Thousands are not grouped here, unlike in _fmtMoney; 1500 below is 1.5 thousand and rounds
    // up to 2K.
    EXPECT_EQ(thousandsK(7500000), "7500K");
    EXPECT_EQ(thousandsK(1500), "2K");
    EXPECT_EQ(salaryModeLabel(QStringLiteral("M3")), "Cố định+OT");
    // An unknown mode is shown as its own code rather than as an empty label.
    EXPECT_EQ(salaryModeLabel(QStringLiteral("M9")), "M9");
    EXPECT_EQ(payslipModeLabel(QStringLiteral("M2")), "Cố định tháng");
}

TEST(PayrollText, DisputeWords) {
    EXPECT_EQ(disputeFields().last(), "other");
    EXPECT_EQ(disputeFieldLabel(QStringLiteral("overtime")), "Tăng ca sai");
    EXPECT_EQ(disputeFieldLabel(QStringLiteral("bonus")), "bonus");
    // A null field falls back to "other", the same key that closes the list of choices.
    EXPECT_EQ(disputeField(Json{{"field", nullptr}}), "other");
    EXPECT_EQ(disputeStatus(Json::object()), "open");
    // 2 January 23:30 UTC is the 3rd at UTC+7.
    EXPECT_EQ(disputeDate(QStringLiteral("2025-01-02T23:30:00+00:00")), "03/01");
    // Unreadable text gives an empty string instead of throwing.
    EXPECT_EQ(disputeDate(QStringLiteral("hôm qua")), "");
}

TEST(PayrollModels, DefaultsAndUnreadableRows) {
    // Whole-number fields arrive as decimals here: 2.0 days reads as 2, 999.5 đồng rounds to 1000,
    // and 9.5 hours become 34,200 seconds. Status, mode and role are left out to show their
    // defaults.
    const Json record = {{"id", "r1"},         {"period_id", "p1"},    {"user_id", "u1"},    {"staff_name", "An"},
                         {"absent_days", 2.0}, {"regular_pay", 999.5}, {"total_hours", 9.5}, {"net_pay", 5000000}};
    const PayrollRecordModel r = PayrollRecordModel::fromMap(record);
    EXPECT_EQ(r.paymentStatus, "pending");
    EXPECT_EQ(r.salaryMode, "M1");
    EXPECT_EQ(r.absentDays, 2);
    EXPECT_EQ(r.regularPay, 1000);
    EXPECT_EQ(r.totalSeconds, 9 * 3600 + 1800);
    EXPECT_EQ(r.netPay, 5000000);
    EXPECT_FALSE(r.role);
    Json noName = record;
    // The name has no default, so a null one rejects the whole row.
    noName["staff_name"] = nullptr;
    EXPECT_THROW(PayrollRecordModel::fromMap(noName), app::RowFormatError);

    // The status is absent, and locked_at does not stand in for it: the period still reads as a
    // draft.
    const PayrollPeriodModel p = PayrollPeriodModel::fromMap(
        Json{{"id", "p1"}, {"store_id", "s1"}, {"name", "Tháng 3/2025"}, {"locked_at", "2025-03-31T10:00:00+00:00"}});
    EXPECT_EQ(p.status, "draft");
    EXPECT_EQ(p.periodType, "monthly");
    EXPECT_EQ(p.totalAmount, 0);
    EXPECT_TRUE(p.isDraft());
    EXPECT_EQ(p.copyWith(2000000).totalAmount, 2000000);
    EXPECT_EQ(periodStatusLabel(QStringLiteral("pending_review")), "Chờ duyệt");
    EXPECT_THROW(PayrollPeriodModel::fromMap(Json{{"id", "p1"}, {"store_id", "s1"}, {"name", nullptr}}),
                 app::RowFormatError);

    // The amount is text, not a number, and the row is refused rather than converted.
    EXPECT_THROW(PayrollItemModel::fromMap(Json{{"id", "i"}, {"item_type", "bonus"}, {"label", "x"}, {"amount", "5"}}),
                 app::RowFormatError);

    // 1.15 has no exact binary form and times 100 comes out just under 115, so cutting instead of
    // rounding would store 114.
    const StaffSalaryConfig c = StaffSalaryConfig::fromMap(
        Json{{"id", "c"}, {"store_id", "s"}, {"user_id", "u"}, {"ot_threshold_hours", 8.5}, {"ot_multiplier", 1.15}});
    EXPECT_EQ(c.salaryMode, "M1");
    EXPECT_EQ(c.expectedDays, 26);
    EXPECT_EQ(c.deductionPerLate, 50000);
    EXPECT_EQ(c.otThresholdHundredths, 850);
    EXPECT_EQ(c.otMultiplierHundredths, 115);
    EXPECT_THROW(StaffSalaryConfig::fromMap(Json{{"id", "c"}, {"user_id", "u"}}), app::RowFormatError);

    // A payslip row is a pay record with its period nested under payroll_periods; the bare record,
    // without that object, is refused below.
    Json slip = record;
    slip["payroll_periods"] = {
        {"name", "Tháng 3"}, {"from_date", "2025-03-01"}, {"to_date", "2025-03-31"}, {"status", "draft"}};
    EXPECT_EQ(MyPayslipEntry::fromMap(slip).periodName, "Tháng 3");
    EXPECT_THROW(MyPayslipEntry::fromMap(record), app::RowFormatError);
}

TEST(SalaryForm, TypedNumbersDefaultsAndRefusals) {
    EXPECT_EQ(parseHundredths(QStringLiteral("8")), 800);
    EXPECT_EQ(parseHundredths(QStringLiteral("8,5")), 850);
    EXPECT_EQ(parseHundredths(QStringLiteral("1.25")), 125);
    // Refused: a second separator, a third decimal, letters, a sign, and a missing leading digit.
    for (const char *bad : {"8.0.1", "8.125", "abc", "-1", ".5"})
        EXPECT_FALSE(parseHundredths(QString::fromLatin1(bad))) << bad;
    // At least one decimal is kept, and a second only when it is not zero: 800 gives "8.0", 125
    // gives "1.25".
    EXPECT_EQ(hundredthsText(800), "8.0");
    EXPECT_EQ(hundredthsText(150), "1.5");
    EXPECT_EQ(hundredthsText(125), "1.25");

    // With no stored config the form starts from the defaults, so parsing it untouched must give
    // them back.
    const SalaryFormText adding = initialSalaryForm(std::nullopt);
    const StaffSalaryConfig fresh = parseSalaryForm(adding);
    EXPECT_EQ(fresh.hourlyRate, 25000);
    EXPECT_EQ(fresh.baseSalary, 0);
    EXPECT_EQ(fresh.dailyRate, 0);
    EXPECT_EQ(fresh.expectedDays, 26);
    EXPECT_EQ(fresh.deductionPerLate, 50000);
    EXPECT_EQ(fresh.otThresholdHundredths, 800);
    EXPECT_EQ(fresh.otMultiplierHundredths, 150);

    SalaryFormText typed = adding;
    // In money fields the dots group thousands, whereas in the overtime fields a dot is the
    // decimal point. The two fields emptied below fall back to 26 days and 8 hours.
    typed.baseSalary = QStringLiteral("7.500.000");
    typed.expectedDays = QString();
    typed.otThreshold = QString();
    const StaffSalaryConfig n = parseSalaryForm(typed);
    EXPECT_EQ(n.baseSalary, 7500000);
    EXPECT_EQ(n.expectedDays, 26);
    EXPECT_EQ(n.otThresholdHundredths, 800);

    // Each entry spoils one field and names the message expected for it. Some values are
    // malformed; others are readable numbers out of range, such as 400 days or a threshold of 25
    // hours.
    const std::pair<void (*)(SalaryFormText &), const char *> refusals[] = {
        {[](SalaryFormText &t) { t.otThreshold = QStringLiteral("8.0.1"); }, "Ngưỡng OT không hợp lệ"},
        {[](SalaryFormText &t) { t.otMultiplier = QStringLiteral("x2"); }, "Hệ số OT không hợp lệ"},
        {[](SalaryFormText &t) { t.hourlyRate = QStringLiteral("25k"); }, "Đơn giá giờ không hợp lệ"},
        {[](SalaryFormText &t) { t.expectedDays = QStringLiteral("400"); }, "Số ngày làm chuẩn không hợp lệ"},
        {[](SalaryFormText &t) { t.dailyRate = QStringLiteral("99999999999999"); }, "Đơn giá ngày không hợp lệ"},
        {[](SalaryFormText &t) { t.otThreshold = QStringLiteral("25"); }, "Ngưỡng OT không hợp lệ"},
    };
    for (const auto &[change, message] : refusals) {
        // A fresh copy each time, so that only one field is wrong and the message can come from no
        // other.
        SalaryFormText t = adding;
        change(t);
        try {
            parseSalaryForm(t);
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << message;
        } catch (const platform::AppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }

    StaffSalaryConfig stored;
    stored.hourlyRate = 0;
    stored.baseSalary = 7800000;
    stored.otThresholdHundredths = 850;
    const SalaryFormText editing = initialSalaryForm(stored);
    // A stored rate of 0 is shown as an empty field, not as "0".
    EXPECT_EQ(editing.hourlyRate, "");
    // Money is filled in without grouping dots, though the parser accepts them.
    EXPECT_EQ(editing.baseSalary, "7800000");
    EXPECT_EQ(editing.otThreshold, "8.5");
    EXPECT_EQ(editing.otMultiplier, "1.5");
}
