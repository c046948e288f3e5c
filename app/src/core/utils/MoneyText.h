#pragma once
// Money text shown on screen: whole đồng, "." between groups of three digits, " đ" after.
#include <QString>
#include <concepts>

namespace app {

// The amount truncated toward zero (1234.99 → "1.234 đ"); "-" in front when the amount is below zero,
// so -0.5 gives "-0 đ". A not-finite amount shows "0 đ".
QString fmtVnd(double amount);

QString fmtVndWhole(long long amount);

template <std::integral T>
QString fmtVnd(T amount) {
    return fmtVndWhole(static_cast<long long>(amount));
}

// Digits with "." between groups of three, counted from the right ("2500000" → "2.500.000").
QString groupThousands(const QString &digits);

} // namespace app
