#pragma once
// Money text shown on screen: whole đồng, "." between groups of three digits, " đ" after (fmtVnd) or "đ"
// (fmtDong).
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

// The amount rounded to whole đồng (halves away from zero), "." between groups of three digits and "đ" right
// after: 1500000 → "1.500.000đ", 999.5 → "1.000đ", -120000 → "-120.000đ", 0 → "0đ". Not finite: "0đ".
QString fmtDong(double amount);

QString fmtDongWhole(long long amount);

template <std::integral T>
QString fmtDong(T amount) {
    return fmtDongWhole(static_cast<long long>(amount));
}

// Digits with "." between groups of three, counted from the right ("2500000" → "2.500.000").
QString groupThousands(const QString &digits);

} // namespace app
