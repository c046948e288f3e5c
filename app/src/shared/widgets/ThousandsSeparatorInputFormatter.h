#pragma once
// Money fields that group their digits with "," as they are typed ("1234567" shows "1,234,567").
//
//   auto *amount = new QLineEdit;
//   ThousandsSeparatorInputFormatter::install(amount);   // every edit by the user is formatted
//   std::optional<qint64> v = parseTypedMoney(amount->text());
//
// On each edit only the digits of the new text are kept, read as a whole number (at most 15 digits; longer text
// is refused and the old value stays) and written with "," between groups of three; the caret stays after the
// digits it followed (so typing over a selected amount goes on after the new digit), or, with Caret::AtEnd, always
// ends after the last character. Empty text, or text without digits, gives an empty field.
#include <QObject>
#include <QString>

class QLineEdit;

namespace app {

class ThousandsSeparatorInputFormatter : public QObject {
    Q_OBJECT
public:
    // A field's text with its selection end (the caret).
    struct Value {
        QString text;
        int caret = 0;
        bool operator==(const Value &) const = default;
    };

    enum class Caret { Kept, AtEnd };

    static Value formatEditUpdate(const Value &oldValue, const Value &newValue, Caret caret = Caret::Kept);
    // Formats every edit the user makes in `field` (typing, deleting, pasting); owned by the field.
    static ThousandsSeparatorInputFormatter *install(QLineEdit *field, Caret caret = Caret::Kept);

private:
    ThousandsSeparatorInputFormatter(QLineEdit *field, Caret caret);
    void onEdited(const QString &text);

    QLineEdit *m_field;
    Caret m_caret;
    QString m_last;
};

} // namespace app
