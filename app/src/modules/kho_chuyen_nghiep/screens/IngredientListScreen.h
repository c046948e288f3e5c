#pragma once
// The hub's "Nguyên liệu" tab: the store's ingredients and semi-finished products (allStockProvider, in its
// order) with their stock and status, searched by name (lower-cased, accents count). Read only: goods are
// received in the stock module.
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"

#include <QList>

class QLineEdit;

namespace app {

class LazyCardList;
namespace khopro {
class LoadStack;
}

class IngredientListScreen : public KhoProTabPage {
    Q_OBJECT
public:
    explicit IngredientListScreen(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    // "loading", "error" or "list".
    QString state() const;
    QString errorText() const;
    const QList<StockItem> &shown() const { return m_shown; }
    LazyCardList *list() const { return m_list; }

private:
    void render();

    khopro::LoadStack *m_stack;
    QLineEdit *m_search;
    LazyCardList *m_list;
    QList<StockItem> m_shown;
};

} // namespace app
