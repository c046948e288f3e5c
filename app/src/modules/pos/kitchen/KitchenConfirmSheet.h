#pragma once
// `_KitchenConfirmSheet`: the lines about to go to the kitchen, a kitchen note per line (starting with the cart
// line's own note, so a note typed at the counter reaches the kitchen) and one general note; "Gửi bếp ngay"
// closes the sheet first and then hands the notes over.
#include "modules/pos/cart/CartState.h"

#include <QFrame>
#include <QHash>
#include <functional>

class QLineEdit;
class QPushButton;

namespace app::pos {

class KitchenConfirmSheet : public QFrame {
    Q_OBJECT
public:
    using Confirm = std::function<void(std::optional<QString> generalNote, QHash<QString, QString> lineNotes)>;

    KitchenConfirmSheet(QList<CartLine> lines, Confirm confirm, QWidget *parent = nullptr);
    static void open(QWidget *context, QList<CartLine> lines, Confirm confirm);

    QLineEdit *lineField(const QString &lineId) const { return m_fields.value(lineId); }
    QLineEdit *generalField() const { return m_general; }
    QPushButton *sendButton() const { return m_send; }
    QStringList cardTexts() const;
    void press();

private:
    QList<CartLine> m_lines;
    Confirm m_confirm;
    QHash<QString, QLineEdit *> m_fields;
    QLineEdit *m_general;
    QPushButton *m_send;
    bool m_sending = false;
};

} // namespace app::pos
