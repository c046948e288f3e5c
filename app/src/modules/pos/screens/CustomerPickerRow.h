#pragma once
// `_CustomerPickerRow`: the cart panel's customer row. Without a customer in the cart: a phone field and a search
// button; the lookup (9 characters or more, trimmed) finds the store's customer with exactly that phone and
// copies the id, name, points and wallet into the cart. With one: a card with the name, the points, the wallet
// sum and a × that detaches the customer. The phone field is emptied whenever the customer leaves the cart.
#include "modules/pos/cart/CartState.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace app {
class BusyRing;
}

namespace app::pos {

class CustomerPickerRow : public QFrame {
    Q_OBJECT
public:
    explicit CustomerPickerRow(QWidget *parent = nullptr);

    void setCart(const CartState &cart);
    QLineEdit *phoneField() const { return m_phone; }
    QWidget *searchButton() const { return m_search; }
    bool isBusy() const { return m_busy; }
    QString cardText() const; // the card's texts joined by " | " (tests)

    void _lookup();

private:
    void setBusy(bool busy);

    QStackedWidget *m_faces;
    QLineEdit *m_phone;
    QWidget *m_search;
    BusyRing *m_spinner;
    QLabel *m_name;
    QLabel *m_points;
    QLabel *m_wallet;
    bool m_busy = false;
};

} // namespace app::pos
