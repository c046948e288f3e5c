/*
 * Formats amounts as grouped whole numbers with a currency mark. Each formatter first gets plain
 * digits, from std::to_chars or roundedDecimalText, and keeps the minus sign away from
 * groupThousands, which counts every character as a digit.
 */
#include "core/utils/MoneyText.h"

#include "core/utils/DecimalText.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {
const QString kSuffix = QStringLiteral(" đ");
}

QString groupThousands(const QString &digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // For "2500000" n is 7, so dots go in before i = 1 and i = 4; i > 0 keeps "100" from
        // starting with a dot.
        if (i > 0 && (n - i) % 3 == 0) out.append(QLatin1Char('.'));
        out.append(digits.at(i));
    }
    return out;
}

QString fmtVnd(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("0") + kSuffix;
    const double whole = std::trunc(std::fabs(amount));
    // The largest finite double has 309 digits before the point, so the conversion always fits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    const QString digits = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    return (amount < 0 ? QStringLiteral("-") : QString()) + groupThousands(digits) + kSuffix;
}

namespace {
// "-" and the grouped digits of a whole amount.
QString groupedWhole(long long amount) {
    // The magnitude as unsigned, so the lowest long long has one too.
    const unsigned long long magnitude =
        amount < 0 ? 0ULL - static_cast<unsigned long long>(amount) : static_cast<unsigned long long>(amount);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    const QString digits = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    return (amount < 0 ? QStringLiteral("-") : QString()) + groupThousands(digits);
}
} // namespace

QString fmtVndWhole(long long amount) { return groupedWhole(amount) + kSuffix; }

QString fmtDongWhole(long long amount) { return groupedWhole(amount) + QStringLiteral("đ"); }

QString fmtDong(double amount) {
    const QString digits = roundedDecimalText(amount, 0);
    // The sign comes off before grouping, since "-120000" has seven characters and would become
    // "-.120.000".
    if (digits.startsWith(QLatin1Char('-')))
        return QStringLiteral("-") + groupThousands(digits.mid(1)) + QStringLiteral("đ");
    return groupThousands(digits) + QStringLiteral("đ");
}

} // namespace app
