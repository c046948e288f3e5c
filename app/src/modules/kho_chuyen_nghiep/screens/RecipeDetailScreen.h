#pragma once
// A read-only page of one recipe's food cost: the cost of one serving, the servings the stock allows now
// (rounded down; "Lỗi: …" when the read fails), the lines with their costs, the linked note, and with a price
// above 0 the profit card.
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace app {

class RecipeDetailScreen : public QWidget {
    Q_OBJECT
public:
    RecipeDetailScreen(RecipeModel recipe, double sellPrice, QWidget *parent = nullptr);

    QLabel *servingsLabel() const { return m_servings; }
    const RecipeModel &recipe() const { return m_recipe; }

private:
    static QCoro::Task<> readServings(QPointer<RecipeDetailScreen> self);
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildTable(QWidget *parent);

    RecipeModel m_recipe;
    double m_price;
    QLabel *m_servings = nullptr;
};

} // namespace app
