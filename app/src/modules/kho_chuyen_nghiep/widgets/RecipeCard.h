#pragma once
// One recipe of the recipe tab: name, category, card-scale badge when linked, ⋮ menu ("Chỉnh sửa", "Xoá"), lines
// and serving size, cost; with a price above 0 the price, gross profit, food cost and its bar; when linked the
// green strip. A tap opens the detail.
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QFrame>
#include <functional>

class QPushButton;

namespace app::khopro {

struct RecipeCardActions {
    std::function<void()> open;
    std::function<void()> edit;
    std::function<void()> remove;
};

class RecipeCard : public QFrame {
    Q_OBJECT
public:
    RecipeCard(const RecipeModel &recipe, double sellPrice, RecipeCardActions actions, QWidget *parent = nullptr);
    const RecipeModel &recipe() const { return m_recipe; }
    double sellPrice() const { return m_sellPrice; }
    QPushButton *menuButton() const { return m_menu; }

private:
    RecipeModel m_recipe;
    double m_sellPrice;
    RecipeCardActions m_actions;
    QPushButton *m_menu;
};

} // namespace app::khopro
