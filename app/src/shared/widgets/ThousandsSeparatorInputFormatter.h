#pragma once
// Money fields that group their digits with "," as they are typed ("1234567" shows "1,234,567").
//
//   auto *amount = new QLineEdit;
//   ThousandsSeparatorInputFormatter::install(amount);   // every edit by the user is formatted
//   std::optional<qint64> v = parseTypedMoney(amount->text());
//
// On each edit only the digits of the new text are kept, read as a whole number (at most 15 digits; longer text
// is refused and the old value stays) and written with "," between groups of three. The caret stays after the
// same digits it followed in the edited text (leading zeros the number drops do not count), so typing over a
// selection or in the middle gives exactly the digits typed. An edit that removed only a group mark removes the
// digit next to it instead: the one before for Backspace (the caret moved left), the one after for Delete.
// Empty text, or text without digits, gives an empty field.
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

    static Value formatEditUpdate(const Value &oldValue, const Value &newValue);
    // Formats every edit the user makes in `field` (typing, deleting, pasting); owned by the field.
    static ThousandsSeparatorInputFormatter *install(QLineEdit *field);

private:
    explicit ThousandsSeparatorInputFormatter(QLineEdit *field);
    void onEdited(const QString &text);
    void remember();

    QLineEdit *m_field;
    Value m_last;
};

} // namespace app
