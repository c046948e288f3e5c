#pragma once
// Hours and multipliers typed by a person, kept in hundredths: "8" → 800, "8.5" and "8,5" → 850, "1.25" → 125.
// None for empty text, letters, a second decimal mark ("8.0.1"), more than two decimals or more than nine
// whole digits; callers refuse it with a message.
#include <QString>
#include <optional>

namespace app::tinhluong {

std::optional<int> parseHundredths(const QString &text);
// The shortest form with at least one decimal: 800 → "8.0", 150 → "1.5", 125 → "1.25".
QString hundredthsText(int hundredths);

} // namespace app::tinhluong
