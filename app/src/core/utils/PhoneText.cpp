/*
 * Checks phone text character by character. isTypable is the lenient test for unfinished input and
 * lets empty text through, while isPhoneNumber accepts no separators and needs a digit.
 */
#include "core/utils/PhoneText.h"

namespace app::PhoneText {

namespace {
bool isSeparator(QChar c) {
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')');
}
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

bool isTypable(const QString &text) {
    // Separators do not set this, so "(+84" is typable but "8+4" is not.
    bool seenAny = false;
    for (const QChar c : text) {
        if (isSeparator(c)) continue;
        if (c == QLatin1Char('+') && !seenAny) {
            seenAny = true;
            continue;
        }
        if (!isAsciiDigit(c)) return false;
        seenAny = true;
    }
    return true;
}

bool isPhoneNumber(const QString &normalised) {
    QStringView digits(normalised);
    if (digits.startsWith(QLatin1String("+84"))) digits = digits.mid(3);
    // "+84" with nothing after it is refused here.
    if (digits.isEmpty()) return false;
    for (const QChar c : digits)
        if (!isAsciiDigit(c)) return false;
    return true;
}

} // namespace app::PhoneText
