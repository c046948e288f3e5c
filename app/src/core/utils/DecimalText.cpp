/*
 * Turns doubles into decimal text. roundedDecimalText rounds with whole-number arithmetic, so no
 * floating-point product can tip a half; quantityText trims its result and roundHalfAway parses it
 * back.
 */
#include "core/utils/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace app {
namespace {

std::string fixedText(double nonNegative, int decimals) {
    // Enough for the largest double: 309 digits, a point and at most 15 decimals.
    std::string buf(400 + decimals, '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), nonNegative, std::chars_format::fixed, decimals);
    buf.resize(std::size_t(res.ptr - buf.data()));
    return buf;
}

std::string digitsOf(unsigned __int128 v) {
    if (v == 0) return "0";
    std::string s;
    while (v > 0) {
        s.push_back(char('0' + int(v % 10)));
        v /= 10;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

} // namespace

QString roundedDecimalText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value)) return QStringLiteral("0");
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);

    // a = m · 2^e exactly, m a whole number below 2^53.
    int e = 0;
    const double frac = std::frexp(a, &e);
    // frexp gives a fraction in [0.5, 1), and 53 bits hold all of it, so the cast loses nothing.
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));
    e -= 53;

    std::string text;
    bool zero = false;
    if (a == 0.0 || e + decimals >= 0) {
        // a · 10^decimals is whole: the fixed text is exact, nothing to round.
        text = fixedText(a, decimals);
        zero = a == 0.0;
    } else {
        // a · 10^decimals = m · 5^decimals / 2^k; round that quotient half up.
        const int k = -(e + decimals);
        unsigned __int128 n = m;
        // Fits easily: m is below 2^53 and 5^15 below 2^35, so n stays below 2^88.
        for (int i = 0; i < decimals; ++i) n *= 5;
        unsigned __int128 q = 0;
        // From k = 128 on the quotient is far below one half, so q stays 0; shifting by that much
        // would be undefined.
        if (k < 128) {
            q = n >> k;
            const unsigned __int128 rest = n - (q << k);
            // 0.125 with 2 decimals: m = 2^52, k = 53, n = 25 * 2^52, so q = 12 with rest 2^52,
            // exactly half, and becomes 13.
            if (rest >= (static_cast<unsigned __int128>(1) << (k - 1))) ++q;
        }
        zero = q == 0;
        std::string digits = digitsOf(q);
        if (decimals > 0) {
            // Leaves a digit before the point: q = 5 with 3 decimals becomes "0005", then "0.005".
            if (int(digits.size()) <= decimals) digits.insert(0, std::size_t(decimals + 1 - int(digits.size())), '0');
            digits.insert(digits.size() - std::size_t(decimals), 1, '.');
        }
        text = std::move(digits);
    }
    if (negative && !zero) text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString shortestDecimalText(double value) {
    if (!std::isfinite(value) || value == 0.0) return QStringLiteral("0.0");
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString quantityText(double quantity) {
    QString text = roundedDecimalText(quantity, 3);
    // Only the "0" for a not-finite quantity has no point; trimming it would leave nothing.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double roundHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    return roundedDecimalText(value, decimals).toDouble();
}

} // namespace app
