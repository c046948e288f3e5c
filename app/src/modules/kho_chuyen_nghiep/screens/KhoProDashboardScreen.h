#pragma once
// The hub's "Tổng quan" tab: four KPI cards (recipes, today's orders with "N chờ", ingredients, products low in
// stock), today's orders, the ingredients to restock (at or below 0 first, then by stock ÷ minimum) and the five
// newest recipes. Each block follows its own cell: a failed cell's KPI shows "—", a failed list "Lỗi: …".
// Actions push the production page, the recipe form, a recipe's detail (price 0) or the ingredient list.
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"

#include <QList>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app {

namespace khopro {
class LoadStack;
}

class KhoProDashboardScreen : public KhoProTabPage {
    Q_OBJECT
public:
    explicit KhoProDashboardScreen(QWidget *parent = nullptr);

    // Value and sub-line texts of the KPI cards: "recipes", "today", "ingredients", "low".
    QString kpiText(const QString &key) const;
    QString todaySubText() const;
    // The "Sắp hết kho" value is drawn green.
    bool lowIsGreen() const;
    QString todayState() const;
    QString todayErrorText() const;
    bool todayEmptyShown() const;
    int todayTileCount() const;
    bool restockShown() const;
    QString restockTitle() const;
    QStringList restockLines() const;
    bool recipesEmptyShown() const;
    QStringList recipeLines() const;
    QString recipesErrorText() const;

    void openProduction();
    void openRecipeForm();
    void openIngredients();

private:
    void buildHeroBanner(QVBoxLayout *col);
    void renderKpis();
    void renderToday();
    void renderRestock();
    void renderRecipes();

    QList<QLabel *> m_kpiValues;
    QLabel *m_todaySub = nullptr;
    khopro::LoadStack *m_todayStack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_todayList = nullptr;
    QWidget *m_restock = nullptr;
    QLabel *m_restockTitle = nullptr;
    QLabel *m_restockError = nullptr;
    QVBoxLayout *m_restockList = nullptr;
    QVBoxLayout *m_recipeList = nullptr;
    QLabel *m_recipesError = nullptr;
    bool m_lowGreen = true;
};

} // namespace app
