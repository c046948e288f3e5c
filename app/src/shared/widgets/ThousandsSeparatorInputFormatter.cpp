/*
 * Regroups the digits of a line edit after each edit by the user. onEdited passes the last
 * accepted text and the new one to formatEditUpdate, which touches no widget, then writes the
 * answer back and keeps it as the old value for the next edit. QLineEdit emits textEdited for the
 * user's edits but not for setText, so writing the answer back does not start another round.
 */
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include "core/utils/TypedNumber.h"

#include <QLineEdit>
#include <algorithm>

namespace app {

ThousandsSeparatorInputFormatter::Value ThousandsSeparatorInputFormatter::formatEditUpdate(const Value &oldValue,
                                                                                           const Value &newValue,
                                                                                           Caret caret) {
    QString digits;
    for (const QChar c : newValue.text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits.isEmpty()) return {QString(), 0};
    const std::optional<qint64> number = parseTypedMoney(digits);
    if (!number) return oldValue;
    QString formatted = QString::number(*number);
    // Works from the right so that the positions still to come stay valid: "1234567" becomes
    // "1234,567" at 4, then "1,234,567" at 1.
    for (int i = int(formatted.size()) - 3; i > 0; i -= 3) formatted.insert(i, QLatin1Char(','));
    if (caret == Caret::AtEnd) return {formatted, int(formatted.size())};
    // The caret stays after the same digits it followed (leading zeros dropped), wherever the separators went:
    // typing over a selected amount keeps the caret after the new digit.
    int before = 0;
    for (const QChar c : newValue.text.left(newValue.caret))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++before;
    // With "0012345" and the caret after "00123", 5 digits less 2 dropped zeros leave 3, and the
    // loop below stops at 4 in "12,345"; a caret among the zeros ends at 0.
    before = std::max(0, before - int(digits.size() - QString::number(*number).size()));
    int at = 0;
    for (int seen = 0; at < int(formatted.size()) && seen < before; ++at)
        if (formatted[at] != QLatin1Char(',')) ++seen;
    return {formatted, at};
}

ThousandsSeparatorInputFormatter *ThousandsSeparatorInputFormatter::install(QLineEdit *field, Caret caret) {
    return new ThousandsSeparatorInputFormatter(field, caret);
}

ThousandsSeparatorInputFormatter::ThousandsSeparatorInputFormatter(QLineEdit *field, Caret caret)
    : QObject(field), m_field(field), m_caret(caret), m_last(field->text()) {
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(field, &QLineEdit::textEdited, this, &ThousandsSeparatorInputFormatter::onEdited);
}

void ThousandsSeparatorInputFormatter::onEdited(const QString &text) {
    // The old value's caret is its end, so a refused edit leaves the caret after the last
    // character.
    const Value next = formatEditUpdate({m_last, int(m_last.size())}, {text, m_field->cursorPosition()}, m_caret);
    if (next.text != text) m_field->setText(next.text);
    m_field->setCursorPosition(next.caret);
    m_last = next.text;
}

} // namespace app

#include "moc_ThousandsSeparatorInputFormatter.cpp"
