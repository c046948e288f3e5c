#pragma once
// `_PoLineCard`: one product of the goods-received note being entered. The stepper ("−" never below 1, "+" adds
// exactly 1), the quantity field ("1,5" and "1.5" are one and a half), the unit-cost field (digits grouped with ","
// as typed, caret at the end; "." and "," are group marks, so a pasted "1.250.000" is 1,250,000), the last cost
// as a hint, and the green "= Thành tiền" band while the line's amount is above 0. Edits change the line it is
// given and call `onChanged`; the bin calls `onRemove`.
#include "modules/kho/rules/PurchaseEntryRules.h"

#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class PoLineCard : public QFrame {
    Q_OBJECT
public:
    PoLineCard(std::shared_ptr<kho::PoLine> line, QWidget *parent = nullptr);

    std::function<void()> onChanged;
    std::function<void()> onRemove;

    const std::shared_ptr<kho::PoLine> &line() const { return m_line; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *unitCostField() const { return m_unitCost; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    QPushButton *removeButton() const { return m_remove; }
    // The band's amount ("" while it is hidden) and the hint under the cost ("" when there is none).
    QString subtotalText() const;
    QString referenceText() const;

private:
    void changed();
    void render();

    std::shared_ptr<kho::PoLine> m_line;
    QLineEdit *m_quantity;
    QLineEdit *m_unitCost;
    QPushButton *m_minus;
    QPushButton *m_plus;
    QPushButton *m_remove;
    QLabel *m_reference;
    QWidget *m_band;
    QLabel *m_subtotal;
};

} // namespace app
