#pragma once
// One production order of the production tab: the recipe name, "3 phần  ·  Giá vốn: 45 K Đ", the status badge
// and, while the order is open, "Bắt đầu" / "Hoàn thành" / "Hủy lệnh" (disabled while `busy`).
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"

#include <QFrame>
#include <functional>
#include <optional>

class QPushButton;

namespace app {

class ProductionCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> start;
        std::function<void()> complete;
        std::function<void()> cancel;
    };
    ProductionCard(const ProductionOrderModel &order, const std::optional<RecipeModel> &recipe, bool busy,
                   Actions actions, QWidget *parent = nullptr);

    // Whether the card was made for these.
    bool shows(const ProductionOrderModel &order, const std::optional<RecipeModel> &recipe, bool busy) const {
        return order == m_order && recipe == m_recipe && busy == m_busy;
    }
    QString detailText() const;
    QString badgeText() const;

private:
    ProductionOrderModel m_order;
    std::optional<RecipeModel> m_recipe;
    bool m_busy;
    QString m_detail;
    QString m_badge;
};

} // namespace app
