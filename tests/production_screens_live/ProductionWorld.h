#pragma once
// The production, overview and report tabs against a real back end: the recipe screens' world (a fresh store
// of Alice per test, products seeded with SQL, recipes through the repository) with order and log helpers.
#include "recipe_screens_live/RecipeScreensWorld.h"

#include "modules/kho_chuyen_nghiep/rules/KhoProClock.h"
#include "platform/ui/Snack.h"

namespace productionscreens {

class ProductionScreens : public recipescreens::RecipeScreens {
protected:
    ~ProductionScreens() override { app::khopro::KhoProClock::setClockForTests(nullptr); }

    app::RecipeModel recipeOf(const QString &name, const QList<app::RecipeIngredientModel> &lines) {
        app::RecipeDraft d;
        d.name = name;
        d.ingredients = lines;
        return saved(d);
    }
    QString order(const app::RecipeModel &r, double qty, const QDate &day = QDate::currentDate(),
                  const QString &status = QStringLiteral("pending")) {
        return scalar(QStringLiteral("INSERT INTO public.production_orders (store_id, recipe_id, recipe_name, quantity,"
                                     " status, scheduled_date) VALUES ($1, $2, $3, $4::numeric, $5, $6::date)"
                                     " RETURNING id"),
                      {store, r.id, r.name, QString::number(qty), status, day.toString(Qt::ISODate)});
    }
    // A production log of `cost` at the UTC instant `at` (ISO text).
    void log(const QString &orderId, double cost, const QString &at) {
        be->exec(QStringLiteral("INSERT INTO public.production_logs (production_order_id, store_id, qty_used, unit,"
                                " total_cost, created_at) VALUES ('%1', '%2', 1, 'kg', %3, '%4')")
                     .arg(orderId, store, QString::number(cost), at));
    }
    QString status(const QString &orderId) {
        return scalar(QStringLiteral("SELECT status FROM public.production_orders WHERE id = $1"), {orderId});
    }
    double stockOf(const QString &productId) {
        return scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {productId}).toDouble();
    }
    QString snackText() { return platform::ui::Snack::currentText(&window); }
};

} // namespace productionscreens
