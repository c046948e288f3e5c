#pragma once
// One ingredient of the ingredient tab: kind icon and badge, name, "Tồn: …" and the status chip; the border takes
// the status colour when a minimum is set and the stock is at or below it. No action.
#include "modules/kho/models/StockItem.h"

#include <QFrame>

class QLabel;

namespace app::khopro {

class IngredientCard : public QFrame {
    Q_OBJECT
public:
    explicit IngredientCard(const StockItem &item, QWidget *parent = nullptr);
    const StockItem &item() const { return m_item; }
    QString statusText() const;
    QString stockText() const;
    bool borderMarked() const { return m_marked; }

private:
    StockItem m_item;
    QLabel *m_status = nullptr;
    QLabel *m_stock = nullptr;
    bool m_marked = false;
};

} // namespace app::khopro
