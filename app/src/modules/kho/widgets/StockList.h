#pragma once
// One product tab of the inventory screen (`_StockList`): the store's stock items (allStockProvider) chosen and
// ordered by the tab, filtered by the screen's search, as lazily built stock cards (40 ms × position, 200 ms,
// from 5 % to the right). A ring while the products load, "Lỗi: …" when they failed, the empty state when the tab
// has nothing and no footer is given, "Không tìm thấy sản phẩm" when the search finds nothing; a footer (the
// goods-received switch card) stands after the last card.
#include "modules/kho/widgets/StockCard.h"

#include <QList>
#include <QStackedWidget>
#include <functional>

class QLabel;

namespace app {

class LazyCardList;

struct StockListEmpty {
    QString icon;
    QString text;  // one or two lines
    QRgb color = 0;
};

class StockList : public QStackedWidget {
    Q_OBJECT
public:
    using Select = std::function<QList<StockItem>(const QList<StockItem> &)>;

    StockList(Select select, StockActions actions, StockListEmpty empty, QWidget *footer = nullptr,
              QWidget *parent = nullptr);

    void setQuery(const QString &query);
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    QString emptyText() const;
    // A search that found nothing: "Không tìm thấy sản phẩm" above the (empty) list and its footer.
    bool showsNotFound() const;
    // The items shown, in order (built or not).
    const QList<StockItem> &shown() const { return m_shown; }
    QList<StockCard *> builtCards() const;
    LazyCardList *list() const { return m_list; }

private:
    void render();

    Select m_select;
    StockActions m_actions;
    QString m_query;
    QList<StockItem> m_shown;
    bool m_hasFooter;
    QLabel *m_error;
    QLabel *m_emptyText;
    QLabel *m_notFound;
    LazyCardList *m_list;
};

} // namespace app
