/*
 * Keeps a line edit showing a grouped whole number while the user types. Each edit runs through
 * format, which rebuilds the text from its digits, and the result is kept as the fallback for the
 * next edit. The formatter is a child of its field, so it goes when the field does.
 */
#include "modules/tinhluong/widgets/VndInputFormatter.h"

#include "core/utils/MoneyText.h"

#include <QLineEdit>
#include <optional>

namespace app::tinhluong {

QString VndInputFormatter::format(const QString &oldText, const QString &newText) {
    QString digits;
    for (const QChar c : newText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits.isEmpty()) return QString();
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    // Beyond 9223372036854775807 the conversion fails and the edit is undone.
    if (!ok) return oldText;
    return groupThousands(QString::number(number));
}

std::optional<qint64> VndInputFormatter::valueOf(const QString &text) {
    QString digits = text;
    digits.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return number;
}

VndInputFormatter *VndInputFormatter::install(QLineEdit *field) { return new VndInputFormatter(field); }

VndInputFormatter::VndInputFormatter(QLineEdit *field) : QObject(field), m_field(field), m_last(field->text()) {
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited reports user edits but not setText, so the rewrite in onEdited does not call
    // itself.
    connect(field, &QLineEdit::textEdited, this, &VndInputFormatter::onEdited);
}

void VndInputFormatter::onEdited(const QString &text) {
    const QString next = format(m_last, text);
    if (next != text) m_field->setText(next);
    m_field->setCursorPosition(int(next.size()));
    m_last = next;
}

} // namespace app::tinhluong

#include "moc_VndInputFormatter.cpp"
