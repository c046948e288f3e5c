#pragma once
// `_ProductPickerSheet`: the products to add to a goods-received note, three quarters of the window high. The
// search ("Tìm sản phẩm...") keeps the names that hold the typed text, letter case aside (accents count); products
// already on the note are left out. A tapped row closes the sheet with its product.
//
//   std::optional<StockItem> item = co_await ProductPickerSheet::open(this, products, idsOnNote);
#include "modules/kho/models/StockItem.h"

#include <QFrame>
#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace app {

class ProductPickerSheet : public QFrame {
    Q_OBJECT
public:
    ProductPickerSheet(QList<StockItem> products, QSet<QString> onNote, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<StockItem>> open(QWidget *context, QList<StockItem> products, QSet<QString> onNote);

    QLineEdit *searchField() const { return m_search; }
    // The rows on show (their product names), in order.
    QStringList offeredNames() const;
    // The row of a product on show, or nullptr.
    QWidget *rowOf(const QString &productName) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filter();

    QList<StockItem> m_products;
    QSet<QString> m_onNote;
    QList<StockItem> m_offered;
    QLineEdit *m_search;
    QWidget *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
};

} // namespace app
