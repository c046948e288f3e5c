/*
 * Pins how amounts become text in two ways that must not be mixed up. The whole-đồng text drops
 * the fraction and groups digits with dots, while the decimal text rounds halves away from zero
 * and does not group. Both are driven by tables of input and expected text, and the failing input
 * is printed beside the mismatch.
 */
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace app;

// NaN and infinity come out as "0 đ" instead of reaching the digit grouping. Truncation goes
// towards zero, so -1000.5 gives "-1.000 đ" and not "-1.001 đ".
TEST(MoneyText, FmtVndTruncatesAndGroups) {
    const struct {
        double amount;
        const char *text;
    } cases[] = {
        {2500000, "2.500.000 đ"},
        {-45000, "-45.000 đ"},
        {999, "999 đ"},
        {1000, "1.000 đ"},
        {0, "0 đ"},
        {1234.99, "1.234 đ"},
        {0.99, "0 đ"},
        {-1000.5, "-1.000 đ"},
        {-0.5, "-0 đ"},  // the sign follows the amount before truncation
        {-0.0, "0 đ"},
        {123456789012, "123.456.789.012 đ"},
        {1e18, "1.000.000.000.000.000.000 đ"},
        {1e21, "1.000.000.000.000.000.000.000 đ"},
        {std::numeric_limits<double>::quiet_NaN(), "0 đ"},
        {std::numeric_limits<double>::infinity(), "0 đ"},
    };
    for (const auto &c : cases) EXPECT_EQ(fmtVnd(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(MoneyText, FmtVndWholeNumbers) {
    EXPECT_EQ(fmtVnd(15000), QStringLiteral("15.000 đ"));
    EXPECT_EQ(fmtVnd(-7), QStringLiteral("-7 đ"));
    EXPECT_EQ(fmtVnd(qint64(9007199254740993LL)), QStringLiteral("9.007.199.254.740.993 đ"));  // beyond double
    // The magnitude of LLONG_MIN does not fit in a signed 64-bit integer, so simply negating it
    // before grouping would overflow.
    EXPECT_EQ(fmtVnd(LLONG_MIN), QStringLiteral("-9.223.372.036.854.775.808 đ"));
}

TEST(DecimalText, RoundsHalvesAwayFromZeroFromTheExactValue) {
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {150000.4, 0, "150000"},
        {1234.5, 0, "1235"},
        {999.999, 0, "1000"},
        {1.0, 1, "1.0"},
        {12.34, 1, "12.3"},
        {123.456789, 1, "123.5"},
        {1.005, 2, "1.00"},   // stored as 1.00499999…
        {2.675, 2, "2.67"},   // stored as 2.67499999…
        {0.05, 1, "0.1"},     // stored as 0.0500000000000000027…
        {-0.001, 2, "0.00"},  // no "-0.00"
        {-0.0, 0, "0"},
        {0.0, 3, "0.000"},
        {5e-324, 2, "0.00"},
        {1e20, 0, "100000000000000000000"},
        {9007199254740993.0, 2, "9007199254740992.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundedDecimalText(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << " / " << c.decimals;
    // The numeric form returns a double, so it is compared within a few units in the last place.
    // Without a second argument it rounds to a whole number.
    EXPECT_DOUBLE_EQ(roundHalfAway(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(roundHalfAway(-2.5), -3.0);
}
