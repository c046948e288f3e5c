#pragma once
// The hub's "Sản xuất" tab (the overview pushes it under a bar with a back arrow): the production orders
// of one day (productionOrdersByDateProvider; the day set into productionSelectedDateProvider when the view is
// made and at each pick), five status chips, the cards with their actions and the "Tạo lệnh SX" button. Left open
// past midnight, the day's header stops saying "Hôm nay" (the day stays). The day, the chips and what stands in the
// cards' place (loading, an error, no order) scroll above the cards, so a low window leaves the cards its height.
//
// A card's actions are disabled while one of them runs. "Hoàn thành" on an order with its recipe loaded checks
// stock, asks about shortages and completes it on the back end (claimed once); without a recipe the order is
// only marked done. Failures show "Lỗi: …" and the list is read again; a stock check answering after the tab
// has gone completes nothing.
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace app {

class LazyCardList;
namespace khopro {
class LoadStack;
}

class ProductionOrderScreen : public KhoProTabPage {
    Q_OBJECT
public:
    explicit ProductionOrderScreen(QWidget *parent = nullptr);

    QDateTime day() const { return m_day; }
    QLabel *dayLabel() const { return m_dayLabel; }
    QPushButton *pickDayButton() const { return m_pickDay; }
    QPushButton *chipButton(int index) const { return m_chips.value(index); }
    QPushButton *fab() const { return m_fab; }
    LazyCardList *list() const { return m_list; }
    // "loading", "error" or "list"; the empty text while it shows.
    QString state() const;
    QString errorText() const;
    QString emptyText() const;
    const QList<ProductionOrderModel> &shown() const { return m_shown; }

    void setDay(const QDateTime &day);
    void selectFilter(int index);
    void updateStatus(const ProductionOrderModel &order, const QString &status);
    void cancelOrder(const ProductionOrderModel &order);
    void openCreateSheet();

private:
    static QCoro::Task<> runPickDay(QPointer<ProductionOrderScreen> self);
    static QCoro::Task<> runUpdate(QPointer<ProductionOrderScreen> self, ProductionOrderModel order,
                                   std::optional<RecipeModel> recipe, QString status);
    static QCoro::Task<> runCancel(QPointer<ProductionOrderScreen> self, ProductionOrderModel order);
    static QCoro::Task<bool> askShortage(QPointer<ProductionOrderScreen> self, QList<StockWarning> warnings);
    std::optional<RecipeModel> recipeOf(const ProductionOrderModel &order) const;
    void setBusy(const QString &orderId, bool busy);
    void refreshOrders();
    void render();
    void renderDay();

    QDateTime m_day;
    std::optional<QString> m_filter;
    QSet<QString> m_busy;
    QList<ProductionOrderModel> m_shown;
    QLabel *m_dayLabel = nullptr;
    QPushButton *m_pickDay = nullptr;
    QList<QPushButton *> m_chips;
    khopro::LoadStack *m_stack = nullptr;
    LazyCardList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_fab = nullptr;
};

} // namespace app
