#pragma once
// Rounding of decimals for display: halves away from zero, taken from the exact binary value
// (0.125 → "0.13", 2.5 → "3", -2.5 → "-3"). Every display of a rounded decimal goes through here.
#include <QString>

namespace app {

// `value` rounded to `decimals` places (0–15), written with "." and exactly that many decimals,
// no grouping, "-" only when the rounded value is not zero. Not-finite values give "0".
QString roundedDecimalText(double value, int decimals = 0);

// A quantity as printed: whole quantities without decimals ("2"), others with up to three decimals and no
// trailing zeros ("2.5", "0.125", "1.333"), halves away from zero.
QString quantityText(double quantity);

// A number in its shortest exact decimal form with at least one decimal, as audit and journal lines write
// quantities (5 → "5.0", 2.5 → "2.5", -3 → "-3.0", 0.1 → "0.1"); no exponent, no grouping. Not-finite values
// give "0.0".
QString shortestDecimalText(double value);

// The same rounding as a number (the double nearest to the rounded decimal); not-finite values come back as they are.
double roundHalfAway(double value, int decimals = 0);

} // namespace app
