#pragma once
// `_ToppingLinkSheet` ("Cấu hình Topping"): the store's toppings with a tick for each one linked to the main
// product; a tap links or unlinks at once (the tick changes once the back end has it; a failure shows "Lỗi: …"
// for 4 s). The badge counts every link row of the product (" đã chọn"). A failed load shows "Lỗi: …" with a retry,
// never the empty state.
#include "modules/kho/models/StockItem.h"
#include "modules/kho/repository/ToppingLinkRepository.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class ToppingLinkSheet : public QFrame {
    Q_OBJECT
public:
    explicit ToppingLinkSheet(StockItem product, QWidget *parent = nullptr);
    static QCoro::Task<> open(QWidget *context, StockItem product);

    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    QString badgeText() const; // "" when hidden
    const QList<ToppingOption> &toppings() const { return m_toppings; }
    const QSet<QString> &linked() const { return m_linked; }
    // The rows' texts (name, price line, "Đã gắn"), in order.
    QStringList rowTexts() const;
    void toggle(const QString &toppingId);
    void reload();

private:
    void render();
    static QCoro::Task<> load(QPointer<ToppingLinkSheet> self);
    static QCoro::Task<> write(QPointer<ToppingLinkSheet> self, QString productId, QString toppingId, bool link);

    StockItem m_product;
    ToppingLinkRepository m_repo;
    QList<ToppingOption> m_toppings;
    QSet<QString> m_linked;
    QString m_error;
    bool m_loading = true;
    QLabel *m_badge;
    QStackedWidget *m_pages;
    QLabel *m_errorLabel;
    QVBoxLayout *m_rows;
};

} // namespace app
