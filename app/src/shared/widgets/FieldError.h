#pragma once
// A red line under an input that says why a tap did nothing; the input gets the error border. Both clear at the
// input's next edit.
//
//   FieldError *error = FieldError::under(field, layout, "emailError");
//   if (!valid) return error->show(QStringLiteral("Email không hợp lệ"));
#include <QLabel>

class QBoxLayout;

namespace app {

class FieldError : public QLabel {
public:
    // Added to `layout` (after the input), hidden; `input` is a QLineEdit or QPlainTextEdit.
    static FieldError *under(QWidget *input, QBoxLayout *layout, const QString &objectName);

    void show(const QString &text);
    void clear();

    // In a dialog: `message` keeps the room of `lines` lines while hidden, so what stands below it does not move
    // under the pointer when it shows.
    static void keepRoom(QLabel *message, int lines = 1);

private:
    FieldError(QWidget *input, QWidget *parent);
    QWidget *m_input;
};

} // namespace app
