#pragma once
// `_RecentOrdersSheet`: the store's completed orders of today, newest first, as they arrive; a card unfolds to
// its items (read when it unfolds) and its note. A manager also sees the day's total.
#include "modules/pos/models/OrderModel.h"
#include "platform/async/Stream.h"

#include <QFrame>
#include <QList>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace app::pos {

// `_PosOrderCard`: one order, folded or unfolded.
class PosOrderCard : public QFrame {
    Q_OBJECT
public:
    PosOrderCard(const OrderModel &order, bool expanded, QWidget *parent = nullptr);
    const QString &orderId() const { return m_id; }
    QString timeText() const;
    QList<QString> itemTexts() const; // "<qty> <name> <amount>" of the rows shown
    std::function<void()> onTap;

private:
    QString m_id;
    QLabel *m_time;
    QVBoxLayout *m_items = nullptr;
};

class RecentOrdersSheet : public QFrame {
    Q_OBJECT
public:
    explicit RecentOrdersSheet(QWidget *parent = nullptr);
    static void open(QWidget *context);

    QList<PosOrderCard *> cards() const;
    std::optional<QString> expanded() const { return m_expanded; }
    QString countText() const; // the pill, empty when hidden
    QString totalText() const; // the day's total, empty when hidden
    void toggle(const QString &orderId);

private:
    void render();

    QLabel *m_count;
    QWidget *m_totalBox;
    QLabel *m_total;
    QVBoxLayout *m_list;
    QList<OrderModel> m_orders;
    std::optional<QString> m_expanded;
    bool m_manager = false;
    platform::Subscription m_sub;
};

} // namespace app::pos
