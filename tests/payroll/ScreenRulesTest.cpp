// The payroll screens' texts and figures: file names, the footer, the new period, report labels and shares,
// and the amount field's formatting.
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/rules/ReportRules.h"
#include "modules/tinhluong/widgets/VndInputFormatter.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using namespace app::tinhluong;

// The two parts are cleaned differently. In the staff name spaces and slashes become underscores;
// in the period spaces stay and "/" becomes "-". A pair of dots gives one underscore, so
// "../../etc/x" turns into "____etc_x", and with the separator in front five underscores follow
// "PhieuLuong". Control characters such as a newline or tab become underscores as well.
TEST(PayrollScreenText, PayslipFileNamesStayInTheirFolder) {
    struct Case {
        const char *staff, *period, *layout, *expected;
    };
    const Case cases[] = {
        {"Nhân Viên A", "Tháng 06/2025", "A4", "PhieuLuong_Nhân_Viên_A_Tháng 06-2025_A4.pdf"},
        {"Nhân Viên A", "Tháng 06/2025", "80mm", "PhieuLuong_Nhân_Viên_A_Tháng 06-2025_80mm.pdf"},
        {"../../etc/x", "Kỳ\\1", "A4", "PhieuLuong_____etc_x_Kỳ_1_A4.pdf"},
        {"Lan\nHoa\t", "T..3", "A4", "PhieuLuong_Lan_Hoa__T_3_A4.pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(payslipFileName(QString::fromUtf8(c.staff), QString::fromUtf8(c.period), QString::fromUtf8(c.layout)),
                  QString::fromUtf8(c.expected))
            << c.staff;
}

// The guests' thanks is recognised with or without its exclamation mark and with spaces around it,
// and a blank footer is treated the same way. Other text is returned exactly as stored, outer
// spaces included.
TEST(PayrollScreenText, FooterThanksTheStaffInsteadOfTheGuests) {
    const QString thanks = QStringLiteral("Cảm ơn bạn vì sự cố gắng trong tháng qua!");
    EXPECT_EQ(payslipFooter(QStringLiteral("Cảm ơn quý khách!")), thanks);
    EXPECT_EQ(payslipFooter(QStringLiteral("  Cảm ơn quý khách ")), thanks);
    EXPECT_EQ(payslipFooter(QStringLiteral("   ")), thanks);
    EXPECT_EQ(payslipFooter(QStringLiteral("  Hẹn gặp lại  ")), QStringLiteral("  Hẹn gặp lại  "));
}

// Covers the values a new period starts with, the badges and both hour formats. Halves round up in
// each format: 18 s is 0.005 h and gives "0.01h" while 17 s gives "0h"; 8 h 15 min is 8.25 h,
// shown as "8.25h" in the first and "8.3h" in the member's payslip.
TEST(PayrollScreenText, NewPeriodDefaultsBadgesAndHours) {
    // A period runs from the first to the last day of the date's month, so February 2028 ends on
    // the 29th. The month in the name has no leading zero.
    const NewPeriodDefaults leap = newPeriodDefaults(QDate(2028, 2, 15));
    EXPECT_EQ(leap.from, QDate(2028, 2, 1));
    EXPECT_EQ(leap.to, QDate(2028, 2, 29));
    EXPECT_EQ(leap.name, "Tháng 2/2028");
    // The last day of December gives itself, with no slip into the next year.
    EXPECT_EQ(newPeriodDefaults(QDate(2025, 12, 31)).to, QDate(2025, 12, 31));
    EXPECT_EQ(dayMonthYear(QStringLiteral("2025-06-01")), "01/06/2025");
    EXPECT_EQ(dayMonthYear(QStringLiteral("sáu")), "sáu");
    EXPECT_EQ(paidPill(2, 5), "2/5 kỳ đã trả");
    // Hours as pay counts them: to the hundredth, no trailing zeros.
    for (const auto &[seconds, text] :
         std::initializer_list<std::pair<qint64, const char *>>{{57 * 60, "0.95h"},
                                                                {8 * 3600, "8h"},
                                                                {7 * 3600 + 59 * 60, "7.98h"},
                                                                {0, "0h"},
                                                                {8 * 3600 + 15 * 60, "8.25h"},
                                                                {18, "0.01h"},
                                                                {17, "0h"},
                                                                {5400, "1.5h"}})
        EXPECT_EQ(hoursText(double(seconds) / 3600.0), QString::fromLatin1(text)) << seconds;
    // The member's payslip: one decimal, halves away from zero.
    for (const auto &[seconds, text] :
         std::initializer_list<std::pair<qint64, const char *>>{{20 * 60, "0.3h"},
                                                                {0, "0.0h"},
                                                                {2, "0.0h"},
                                                                {8 * 3600, "8.0h"},
                                                                {3 * 60, "0.1h"},   // 0.05 h
                                                                {7 * 3600 + 57 * 60, "8.0h"},
                                                                {8 * 3600 + 15 * 60, "8.3h"}})
        EXPECT_EQ(payslipHoursText(double(seconds) / 3600.0), QString::fromLatin1(text)) << seconds;
    // Absent days shown only where pay deducts them.
    EXPECT_EQ(shownAbsentDays(QStringLiteral("M1"), 25), 0);
    EXPECT_EQ(shownAbsentDays(QStringLiteral("M5"), 3), 0);
    for (const char *mode : {"M2", "M3", "M4"}) EXPECT_EQ(shownAbsentDays(QString::fromLatin1(mode), 2), 2) << mode;
    // An unknown period status falls back to the draft badge.
    EXPECT_EQ(periodBadge(QStringLiteral("weird")).label, "Nháp");
    EXPECT_EQ(paymentBadge(QStringLiteral("hold")).label, "Tạm giữ");
    EXPECT_EQ(paymentBadge(QStringLiteral("pending")).label, "Chờ trả");
    EXPECT_EQ(disputeStateBadge(QStringLiteral("dismissed")).label, "Không giải quyết");
    EXPECT_EQ(shortModeLabel(QStringLiteral("M3")), "CĐ+OT");
    // An unknown mode is shown by its own code, so the label is not left empty.
    EXPECT_EQ(shortModeLabel(QStringLiteral("M9")), "M9");
}

TEST(PayrollReportRules, LabelsShortAmountsGrowthAndShares) {
    // Month and year go on two lines, the year cut to its last two digits and the month's zero
    // kept as written.
    EXPECT_EQ(_shortLabel(QStringLiteral("Tháng 03/2025")), "T03\n25");
    EXPECT_EQ(_shortLabel(QStringLiteral("Tháng 3/5")), "T3\n5");
    // A name without month and year is cut to its first five characters, the space counted; a
    // shorter one stays whole.
    EXPECT_EQ(_shortLabel(QStringLiteral("Kỳ Tết đặc biệt")), "Kỳ Tế");
    EXPECT_EQ(_shortLabel(QStringLiteral("Tết")), "Tết");
    EXPECT_EQ(_fmtShort(2450000), "2.5M");
    // The unit is picked before rounding: 999999 is below a million, so it is shown in thousands,
    // and 999.999 rounds to 1000.
    EXPECT_EQ(_fmtShort(999999), "1000K");
    EXPECT_EQ(_fmtShort(1500), "2K");
    EXPECT_EQ(_fmtShort(999), "999");
    EXPECT_EQ(_fmtShort(0), "0");
    // The first argument is the number of periods; with only one there is nothing to compare,
    // whatever the percentage.
    EXPECT_EQ(growthText(1, 0), "Kỳ đầu tiên");
    EXPECT_DOUBLE_EQ(growthPercent(2000000, 1600000), 25.0);
    // A previous total of 0 gives 0 growth in place of a division by zero.
    EXPECT_DOUBLE_EQ(growthPercent(5, 0), 0.0);
    // (1200000 - 1600000) / 1600000 is -25 %, but the text carries no sign.
    EXPECT_EQ(growthText(2, growthPercent(1200000, 1600000)), "25.0% so kỳ trước");
    // Without revenue there is no share at all, an empty optional, which differs from a share of
    // 0.
    EXPECT_FALSE(revenueSharePercent(100, 0));
    EXPECT_DOUBLE_EQ(*revenueSharePercent(100, 400), 25.0);
    // An amount against a maximum of 0 fills the bar, and 0 against 0 leaves it empty; neither
    // case divides.
    EXPECT_DOUBLE_EQ(barFraction(50, 0), 1.0);
    EXPECT_DOUBLE_EQ(barFraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(barFraction(3, 6), 0.5);
    EXPECT_EQ(shareText(shareOf(6000000, 10000000)), "60.0% tổng");
    EXPECT_EQ(shareText(shareOf(1, 0)), "0.0% tổng");
    const std::optional<LocalDayWindow> w =
        LocalDayWindow::of(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"));
    // Asserted because the next lines dereference w.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->start, QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    // The end is midnight after the last day, so a test of start <= t < end takes in the whole of
    // 30 June.
    EXPECT_EQ(w->end, QDateTime(QDate(2025, 7, 1), QTime(0, 0)));
    EXPECT_FALSE(LocalDayWindow::of(QStringLiteral("x"), QStringLiteral("2025-06-30")));
}

// format takes the field's old text and the new one, keeps the digits, drops leading zeros and
// groups by threes. A number beyond qint64 returns the old text: 9223372036854775807 is the
// largest that passes. Emptying the field is allowed and is not replaced by 0.
TEST(PayrollAmountField, DigitsGroupedOverflowKeepsTheOldText) {
    struct Case {
        const char *before, *typed, *after;
    };
    const Case cases[] = {
        {"", "1500000", "1.500.000"},
        {"", "12a3", "123"},
        {"", "abc", ""},
        {"1.500", "1.500.000", "1.500.000"},  // pasted with dots
        {"99", "99999999999999999999", "99"}, // twenty nines: too large
        {"", "9223372036854775807", "9.223.372.036.854.775.807"},
        {"1.500", "", ""},
        {"", "007", "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VndInputFormatter::format(QString::fromUtf8(c.before), QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.after))
            << c.typed;
    EXPECT_EQ(VndInputFormatter::valueOf(QStringLiteral("1.500.000")), 1500000);
    // An empty field has no value, so a caller can tell it from a typed 0.
    EXPECT_FALSE(VndInputFormatter::valueOf(QString()));

    // In a field: typing and pasting go through it, the caret ends at the end.
    QLineEdit field;
    VndInputFormatter::install(&field);
    QTest::keyClicks(&field, QStringLiteral("15x00"));
    EXPECT_EQ(field.text(), "1.500");
    // "1.500" has five characters, so 5 is the position after the last one, although a dot was
    // added while typing.
    EXPECT_EQ(field.cursorPosition(), 5);
    // Inserted at the caret, this makes "1.500000", which is grouped anew into "1.500.000".
    field.insert(QStringLiteral("000"));
    EXPECT_EQ(field.text(), "1.500.000");
}
