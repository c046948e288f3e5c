#pragma once
// The report money text: rounded to whole đồng (halves away from zero), "." between groups of three digits and
// " đ" after (1234.5 → "1.235 đ", -350000 → "-350.000 đ").
#include <QString>

namespace app {

QString reportMoney(double amount);

// One decimal, halves away from zero, then "%" ("75.0%").
QString reportPercent(double percent);

} // namespace app
