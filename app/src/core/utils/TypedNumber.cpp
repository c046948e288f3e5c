#include "core/utils/TypedNumber.h"

#include <QList>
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
    // Digits in groups: the first of 1–3 digits, every later one of exactly 3 after a separator ("12.5" and
    // "1.50" are not money); no separator at all is any number of digits.
    QString digits;
    QList<int> groups{0};
    for (const QChar c : std::as_const(t)) {
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
            ++groups.last();
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QChar(0x00A0)) {
            groups.append(0);
        } else {
            return std::nullopt;
        }
    }
    if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
    if (groups.size() > 1) {
        if (groups.first() < 1 || groups.first() > 3) return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups[i] != 3) return std::nullopt;
    }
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
