// Compact money text, week start and typed numbers: shared by several modules.
#include "core/utils/CompactMoney.h"
#include "core/utils/TypedNumber.h"

#include <gtest/gtest.h>

using namespace app;

// The unit is chosen before rounding: 999999 is below a million, so it becomes 999.999 thousands
// and prints as "1000 K Đ", not "1.0 Tr Đ". Thousands round to whole numbers (1500 gives 2 K) and
// millions keep one decimal. Negative amounts are not shortened.
TEST(CompactMoney, Examples) {
    const std::pair<double, const char *> cases[] = {
        {0, "0 Đ"},           {999, "999 Đ"},           {1000, "1 K Đ"},        {1500, "2 K Đ"},
        {45600, "46 K Đ"},    {999499, "999 K Đ"},      {999999, "1000 K Đ"},   {1000000, "1.0 Tr Đ"},
        {2500000, "2.5 Tr Đ"}, {12340000, "12.3 Tr Đ"}, {123456789, "123.5 Tr Đ"}, {-45000, "-45000 Đ"},
        {-2500000, "-2500000 Đ"}, {-0.4, "0 Đ"},
    };
    for (const auto &[amount, text] : cases) EXPECT_EQ(_fmt(amount), QString::fromUtf8(text)) << amount;
}

// The result is midnight at the start of the week. Sunday is the last day, so 20 December goes
// back to the 14th, and a Monday at midnight maps to itself.
TEST(CompactMoney, MondayOf) {
    const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    const QDateTime monday = at(2026, 12, 14, 0, 0);
    EXPECT_EQ(_mondayOf(monday), monday);
    EXPECT_EQ(_mondayOf(at(2026, 12, 20, 23, 59)), monday);  // Sunday
    EXPECT_EQ(_mondayOf(at(2027, 1, 1, 12, 0)), at(2026, 12, 28, 0, 0));  // across the year
}

// Dots and commas count only as separators of three-digit groups, so "12.5" is refused instead of
// being read as 125. Both may occur in one number. Sixteen digits and full-width digits are
// refused.
TEST(TypedNumber, Money) {
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"25.000", 25000}, {"25,000", 25000}, {"25000", 25000}, {" 1.500.000 ", 1500000}, {"25 000", 25000},
        {"0", 0},          {"", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt}, {"-5", std::nullopt},
        {".", std::nullopt}, {"1234567890123456", std::nullopt}, {"２５", std::nullopt},
        {"1,500,000", 1500000}, {"1.500,000", 1500000}, {"12.5", std::nullopt}, {"1.50", std::nullopt},
        {"1.0000", std::nullopt}, {"1234.000", std::nullopt}, {"1..000", std::nullopt}, {"25.", std::nullopt},
    };
    for (const auto &[text, value] : cases) EXPECT_EQ(parseTypedMoney(QString::fromUtf8(text)), value) << text;
    // The second argument admits a minus sign, which is refused by default.
    EXPECT_EQ(parseTypedMoney(QStringLiteral("-5.000"), true), -5000);
}

// Here a dot or a comma is the decimal mark, so using both is ambiguous and refused. Exponents and
// "inf", which a general number parser may accept, are refused too.
TEST(TypedNumber, Quantity) {
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"0,5", 0.5}, {"0.5", 0.5}, {"2,5", 2.5}, {"3", 3.0}, {",5", 0.5}, {"1.000,5", std::nullopt},
        {"", std::nullopt}, {"x", std::nullopt}, {"1e5", std::nullopt}, {"-1", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto &[text, value] : cases) EXPECT_EQ(parseTypedQuantity(QString::fromUtf8(text)), value) << text;
    EXPECT_EQ(parseTypedQuantity(QStringLiteral("-1,5"), true), -1.5);
}
