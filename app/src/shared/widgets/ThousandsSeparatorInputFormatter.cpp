#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include "core/utils/TypedNumber.h"

#include <QLineEdit>
#include <algorithm>

namespace app {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (isDigit(c)) digits.append(c);
    return digits;
}

int digitsBefore(const QString &text, int caret) {
    return int(digitsOf(text.left(std::clamp(caret, 0, int(text.size())))).size());
}

// The position right after the `count`-th digit of `text` (0 before the first).
int caretAfterDigits(const QString &text, int count) {
    if (count <= 0) return 0;
    for (int i = 0; i < text.size(); ++i)
        if (isDigit(text[i]) && --count == 0) return i + 1;
    return int(text.size());
}

} // namespace

ThousandsSeparatorInputFormatter::Value ThousandsSeparatorInputFormatter::formatEditUpdate(const Value &oldValue,
                                                                                           const Value &newValue) {
    QString digits = digitsOf(newValue.text);
    int caretDigits = digitsBefore(newValue.text, newValue.caret);
    // Only a group mark went: take the digit beside it with it.
    if (!digits.isEmpty() && newValue.text.size() == oldValue.text.size() - 1 && digits == digitsOf(oldValue.text)) {
        const int at = oldValue.caret > newValue.caret ? caretDigits - 1 : caretDigits;
        if (at >= 0 && at < digits.size()) {
            digits.remove(at, 1);
            caretDigits = at;
        }
    }
    if (digits.isEmpty()) return {QString(), 0};
    const std::optional<qint64> number = parseTypedMoney(digits);
    if (!number) return oldValue;
    QString formatted = QString::number(*number);
    const int dropped = int(digits.size() - formatted.size()); // leading zeros
    for (int i = int(formatted.size()) - 3; i > 0; i -= 3) formatted.insert(i, QLatin1Char(','));
    const int kept = std::clamp(caretDigits - dropped, 0, int(digits.size() - dropped));
    return {formatted, caretAfterDigits(formatted, kept)};
}

ThousandsSeparatorInputFormatter *ThousandsSeparatorInputFormatter::install(QLineEdit *field) {
    return new ThousandsSeparatorInputFormatter(field);
}

ThousandsSeparatorInputFormatter::ThousandsSeparatorInputFormatter(QLineEdit *field)
    : QObject(field), m_field(field), m_last{field->text(), field->cursorPosition()} {
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(field, &QLineEdit::textEdited, this, &ThousandsSeparatorInputFormatter::onEdited);
    connect(field, &QLineEdit::cursorPositionChanged, this, &ThousandsSeparatorInputFormatter::remember);
    connect(field, &QLineEdit::textChanged, this, &ThousandsSeparatorInputFormatter::remember);
}

// The value the next edit starts from. A field emits textEdited before the edit's textChanged and
// cursorPositionChanged, so at that point this still holds the text and caret from before the edit.
void ThousandsSeparatorInputFormatter::remember() { m_last = {m_field->text(), m_field->cursorPosition()}; }

void ThousandsSeparatorInputFormatter::onEdited(const QString &text) {
    const Value next = formatEditUpdate(m_last, {text, m_field->cursorPosition()});
    if (next.text != text) m_field->setText(next.text);
    m_field->setCursorPosition(next.caret);
    m_last = next;
}

} // namespace app

#include "moc_ThousandsSeparatorInputFormatter.cpp"
