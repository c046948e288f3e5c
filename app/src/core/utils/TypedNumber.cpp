#include "core/utils/TypedNumber.h"

#include <cmath>

namespace app {

namespace {

// Strips the sign; false when a sign is present but not allowed.
bool takeSign(QString &t, bool allowNegative, bool *negative) {
    *negative = t.startsWith(QLatin1Char('-'));
    if (*negative) {
        if (!allowNegative) return false;
        t.remove(0, 1);
    }
    return true;
}

} // namespace

std::optional<qint64> parseTypedMoney(const QString &text, bool allowNegative) {
    QString t = text.trimmed();
    bool negative = false;
    if (!takeSign(t, allowNegative, &negative)) return std::nullopt;
    QString digits;
    for (const QChar c : std::as_const(t)) {
        if (c.isDigit() && c.unicode() < 128) digits.append(c);
        else if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QChar(0x00A0)) continue;
        else return std::nullopt;
    }
    if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
    const qint64 value = digits.toLongLong();
    return negative ? -value : value;
}

std::optional<double> parseTypedQuantity(const QString &text, bool allowNegative) {
    QString t = text.trimmed();
    bool negative = false;
    if (!takeSign(t, allowNegative, &negative)) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    int marks = 0;
    int digits = 0;
    for (const QChar c : std::as_const(t)) {
        if (c == QLatin1Char('.')) ++marks;
        else if (c.isDigit() && c.unicode() < 128) ++digits;
        else return std::nullopt;
    }
    if (digits == 0 || marks > 1) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

} // namespace app
