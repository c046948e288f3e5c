#pragma once
// The checkout's VietQR box: the code of the cashier receipt template's first VietQR block (enabled or not) for
// the amount due, with the bank, account number and holder; a notice instead while the template loads, when it
// has no such block or no account number. It follows the template cell.
#include <QFrame>

class QVBoxLayout;

namespace app::ban {

class CheckoutQrBox : public QFrame {
    Q_OBJECT
public:
    CheckoutQrBox(QString tableName, QWidget *parent = nullptr);
    // The amount the code asks for (drawn again only when something shown changes).
    void setAmount(double due);

private:
    void render();

    QString m_tableName;
    double m_due = 0;
    QVBoxLayout *m_col;
    QString m_signature;
};

} // namespace app::ban
