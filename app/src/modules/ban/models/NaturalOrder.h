#pragma once
// Text orders of the table service.
#include <QString>

namespace app::ban {

// Negative, zero or positive as `a` comes before, with or after `b` by their UTF-16 code units.
int compareCodeUnits(const QString &a, const QString &b);

// The natural order of table names: both texts split into runs of ASCII digits and runs of other characters;
// the first pair of runs that differ decides: two digit runs by their value (at any length, so "01" and "1"
// are equal), otherwise by code units. When no pair differs, the text with fewer runs comes first.
int compareNatural(const QString &a, const QString &b);

} // namespace app::ban
