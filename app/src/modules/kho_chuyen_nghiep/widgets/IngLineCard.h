#pragma once
// The card of one ingredient line of the recipe form: ingredient choice (ingredients and semi-finished products,
// plus the line's own), remove button, quantity and unit (eight units, plus the line's own), the cost chip, the
// waste field with its "?" explanation and its chip. Every edit writes the line and then calls `onChanged` once.
// A line with waste has an amber stripe and border; a line of another unit kind than its product says in amber
// that it costs 0.
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/rules/IngLine.h"

#include <QFrame>
#include <QList>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app::khopro {

class IngLineCard : public QFrame {
    Q_OBJECT
public:
    IngLineCard(std::shared_ptr<IngLine> line, QList<StockItem> stockItems, std::function<void()> onRemove,
                std::function<void()> onChanged, QWidget *parent = nullptr);

    const std::shared_ptr<IngLine> &line() const { return m_line; }
    QComboBox *ingredientCombo() const { return m_ingredient; }
    QComboBox *unitCombo() const { return m_unit; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *wasteField() const { return m_waste; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *helpButton() const { return m_help; }
    // The cost chip's text ("= …"), the amber other-kind note, or empty.
    QString costText() const;
    QString wasteChipText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillIngredients();
    void fillUnits();
    void refresh();

    std::shared_ptr<IngLine> m_line;
    QList<StockItem> m_items;
    std::function<void()> m_onChanged;
    QComboBox *m_ingredient;
    QPushButton *m_remove;
    QLineEdit *m_quantity;
    QLabel *m_quantityError;
    QComboBox *m_unit;
    QLabel *m_cost;
    QPushButton *m_help;
    QLineEdit *m_waste;
    QLabel *m_wasteError;
    QLabel *m_wasteChip;
    QLabel *m_wasteHint;
};

// "Hao phí sơ chế là gì?": the explanation and the eight suggested rates.
void showWasteHelp(QWidget *context);

} // namespace app::khopro
