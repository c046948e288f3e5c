#pragma once
// `_CartPanel`: the counter's cart, embedded beside the products (wide windows) or as a sheet of at most 75 % of
// the window (narrow ones): the heading with the count and "Xóa hết", one `_CartLineRow` per line, the order
// note row, the customer row, "Tổng cộng" and "Thanh toán". Where the panel is too low to leave the lines room for
// two of them beside the note and customer rows, those two rows scroll after the lines; the total and "Thanh toán"
// stay in view.
#include "modules/pos/cart/CartState.h"

#include <QFrame>
#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app::pos {

class CustomerPickerRow;

// The note sheets the cart's rows open (the kitchen notes' work supplies them; none: the rows open nothing).
struct CartNoteSheets {
    static inline std::function<void(QWidget *context, CartLine line)> itemNote;
    static inline std::function<void(QWidget *context, std::optional<QString> note)> orderNote;
};

// `_CartLineRow`: one line (badge "đã gửi bếp" when sent, name, price, note chip, quantity box, line total).
// A row too narrow for the quantity box and the total beside the price and note chip puts the total under the box;
// the name wraps whole beside them, or stands above them when one of its words is wider than its room.
class CartLineRow : public QFrame {
    Q_OBJECT
public:
    CartLineRow(const CartLine &line, bool sent, QWidget *parent = nullptr);
    const QString &lineId() const { return m_lineId; }
    bool isStacked() const { return m_stacked; }
    bool isNameAbove() const { return m_nameAbove; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int oneRowWidth() const;
    void arrange(bool stacked, bool nameAbove);

    QString m_lineId;
    QGridLayout *m_grid;
    QWidget *m_head; // the sent badge and the name
    QWidget *m_sub;  // the unit price and the note chip
    QWidget *m_qty;  // the quantity box
    QLabel *m_total;
    bool m_stacked = false;
    bool m_nameAbove = false;
};

class CartPanel : public QFrame {
    Q_OBJECT
public:
    explicit CartPanel(bool asSheet, QWidget *parent = nullptr);

    // Opens the checkout (the counter screen decides how); the panel closes first when it is a sheet.
    std::function<void()> onCheckout;

    CustomerPickerRow *customerRow() const { return m_customer; }
    QPushButton *checkoutButton() const { return m_checkout; }
    QWidget *clearButton() const { return m_clear; }
    QString totalText() const;
    QList<CartLineRow *> lineRows() const;

    // Whether the note and customer rows scroll after the lines (a low panel).
    bool rowsAfterLines() const { return m_rowsAfterLines; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const CartState &cart);
    void placeRows();

    bool m_asSheet;
    bool m_rowsAfterLines = false;
    QVBoxLayout *m_column; // the panel's
    QVBoxLayout *m_body;   // the scrolling lines', then the rows that follow them in a low panel
    QLabel *m_count;
    QWidget *m_clear;
    QScrollArea *m_scroll;
    QVBoxLayout *m_lines;
    QWidget *m_noteRow;
    QLabel *m_noteText;
    QWidget *m_noteClear;
    CustomerPickerRow *m_customer;
    QLabel *m_total;
    QLabel *m_notice; // the cart's mark: the last confirm's outcome is unknown
    QPushButton *m_checkout;
};

} // namespace app::pos
