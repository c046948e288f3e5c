#pragma once
// `_PosAddItemsSheet`: several products into the cart at once, each with a quantity and an optional kitchen note
// (a product with a note becomes a line of its own). Opened by a long press on a product card.
#include "core/models/ProductModel.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPair>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app::pos {

class PosAddItemsSheet : public QFrame {
    Q_OBJECT
public:
    explicit PosAddItemsSheet(QWidget *parent = nullptr);
    static void open(QWidget *context);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *confirmButton() const { return m_confirm; }
    // The chosen products in the order they were first chosen, with their quantities.
    QList<QPair<QString, int>> chosen() const { return m_chosen; }
    int total() const;
    void add(const QString &productId);
    void remove(const QString &productId);
    QLineEdit *noteField(const QString &productId);

    void _confirm();

private:
    void render();
    int quantityOf(const QString &productId) const;

    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    QPushButton *m_confirm;
    QList<ProductModel> m_products;
    bool m_loaded = false;
    QString m_failure;
    QList<QPair<QString, int>> m_chosen;
    QHash<QString, QLineEdit *> m_notes;
};

} // namespace app::pos
