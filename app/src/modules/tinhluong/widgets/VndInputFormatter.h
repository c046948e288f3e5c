#pragma once
// The amount field of the add-item sheet: digits only, written with "." between groups of three ("1500000" and a
// pasted "1.500.000" both show 1.500.000), the caret at the end. An empty result empties the field; digits too
// large for a 64-bit whole number leave the previous text in place.
//
//   VndInputFormatter::install(amountField);
#include <QObject>
#include <QString>

class QLineEdit;

namespace app::tinhluong {

class VndInputFormatter : public QObject {
    Q_OBJECT
public:
    // The text an edit leaves, given the text before it.
    static QString format(const QString &oldText, const QString &newText);
    // The whole number the field shows; none when it is empty.
    static std::optional<qint64> valueOf(const QString &text);
    static VndInputFormatter *install(QLineEdit *field);

private:
    explicit VndInputFormatter(QLineEdit *field);
    void onEdited(const QString &text);

    QLineEdit *m_field;
    QString m_last;
};

} // namespace app::tinhluong
