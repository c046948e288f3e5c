/*
 * Gives each test an application window connected to a live back end, with helpers to fill the
 * store, drive the widgets and read back what was saved. The constructor makes the store, installs
 * the environment's client as the shared one and signs in before the first route is pushed, so
 * screens opened later act for that store. Seeding takes two paths, plain SQL for products and the
 * repository for recipes. The widget finders wait for something visible and return null after
 * recording a failure, so callers have to check the result before using it.
 */
#pragma once
// The recipe screens against a real back end: Alice owns a fresh store per test; products are seeded with
// superuser SQL, recipes through the repository; screens open in a navigator window with instant motion.
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/ui/Dialogs.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"
#include "support/WidgetProbe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace recipescreens {

// Seeded on first use and kept until the process ends, so the tests share these people while each
// makes its own store. The function is inline, so files that include this header get the same
// object.
inline testsupport::TwoStores &recipePeople() {
    static testsupport::TwoStores *w = nullptr;
    if (!w) w = new testsupport::TwoStores(testsupport::TwoStores::seed(QStringLiteral("RS"), '6'));
    return *w;
}

// A row left at its defaults is a kg ingredient with no stock and no prices. `average` is stored
// as cost_price and `latest` as cost_price_latest.
struct ProductRow {
    QString name;
    QString unit = QStringLiteral("kg");
    QString type = QStringLiteral("ingredient");
    double stock = 0;
    double average = 0;
    double latest = 0;
    double sellPrice = 0;
    double min = 0;
};

class RecipeScreens : public ::testing::Test {
protected:
    RecipeScreens()
        : env([] {
              // The options are built in the initialiser because env takes them at construction.
              testsupport::AppOptions o;
              o.backend = testsupport::Backend::live();
              o.instantMotion = true;
              return o;
          }()) {
        store = testsupport::newStoreOf(w->alice, w->carol, QStringLiteral("Quán Công Thức"));
        platform::backend::BackendClient::setInstanceForTests(env.client());
        testsupport::actAs(*env.client(), w->aliceToken, store);
        window.nav->push(new QWidget); // the first route, which is never closed
    }
    ~RecipeScreens() override {
        // This body runs before the members are destroyed. The store id source is set outside the
        // fixture and would otherwise outlast it.
        platform::backend::setStoreIdSource(nullptr);
        platform::backend::BackendClient::setInstanceForTests(env.client());
    }

    QString product(const ProductRow &p) {
        // Numbers travel as text with 17 significant digits, enough for a double to read back
        // unchanged; the default of 6 would turn 1234567 into 1.23457e+06. Returns the id the
        // database assigned.
        return be->scalar(
            QStringLiteral("INSERT INTO public.products (store_id, name, unit, product_type, stock_qty, cost_price,"
                           " cost_price_latest, sell_price, min_stock) VALUES ($1, $2, $3, $4, $5::numeric, $6::numeric,"
                           " $7::numeric, $8::numeric, $9::numeric) RETURNING id"),
            {store, p.name, p.unit, p.type, QString::number(p.stock, 'g', 17), QString::number(p.average, 'g', 17),
             QString::number(p.latest, 'g', 17), QString::number(p.sellPrice, 'g', 17), QString::number(p.min, 'g', 17)});
    }
    // A yield of 1 means no waste; 0.8 would mean that 20% is lost.
    static app::RecipeIngredientModel line(const QString &productId, double qty, const QString &unit, double yield = 1) {
        app::RecipeIngredientModel l;
        l.ingredientId = productId;
        l.quantity = qty;
        l.unit = unit;
        l.yieldFactor = yield;
        return l;
    }
    // Takes the draft by value, so the id filled in here does not reach the caller's copy. Returns
    // the recipe as read back from the store, not the draft, and expects it to be found.
    app::RecipeModel saved(app::RecipeDraft d) {
        if (d.id.isEmpty()) d.id = testsupport::newUuid();
        const QString id = testsupport::runSync(repo()->createRecipe(d));
        return *testsupport::runSync(repo()->fetchRecipeById(id));
    }
    std::shared_ptr<app::KhoProRepository> repo() { return env.container().read(app::khoProRepositoryProvider); }
    QString scalar(const QString &sql, const QStringList &params = {}) { return be->scalar(sql, params); }
    int count(const QString &sql, const QStringList &params = {}) { return scalar(sql, params).toInt(); }
    // Every stored value of the store's recipes and lines, for "nothing changed" checks.
    QString storedRecipes() {
        // Sorting by the joined text makes the result independent of row order, and coalesce turns
        // a store without recipes into an empty string. Hidden recipes are included, so hiding one
        // shows up as a change. Lines are reached through their recipe, which carries the store
        // id.
        return scalar(QStringLiteral(
                          "SELECT coalesce(string_agg(x, ' | ' ORDER BY x), '') FROM ("
                          " SELECT concat_ws(';', r.id, r.name, r.description, r.category, r.serving_size::text,"
                          "  r.serving_unit, r.pos_product_id, r.is_deleted::text) AS x FROM public.recipes r"
                          "  WHERE r.store_id = $1"
                          " UNION ALL SELECT concat_ws(';', i.recipe_id, i.ingredient_id, i.quantity::text, i.unit,"
                          "  i.note, i.sort_order::text, i.yield_factor::text) FROM public.recipe_ingredients i"
                          "  JOIN public.recipes r ON r.id = i.recipe_id WHERE r.store_id = $1) t"),
                      {store});
    }

    template <typename T>
    T *shown() {
        // If several widgets of the type are visible, the last one found wins. A timeout is
        // recorded without stopping the test.
        T *found = nullptr;
        if (!testsupport::waitUntil([&] {
                for (T *x : window.findChildren<T *>())
                    if (x->isVisible()) found = x;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window);
        return found;
    }
    // Puts `text` into `field` as typing does (the edit signals included; key clicks take ASCII only).
    static void typeInto(QLineEdit *field, const QString &text) {
        field->setText(text);
        // setText emits textChanged but not textEdited, which Qt keeps for edits by the user, so
        // handlers connected to it would not run without this.
        emit field->textEdited(text);
    }
    // Chooses the entry `text` of `combo` as a person does.
    static bool choose(QComboBox *combo, const QString &text) {
        const int i = combo->findText(text);
        // An entry that is not in the list changes nothing and emits nothing; the caller sees
        // false.
        if (i < 0) return false;
        combo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user.
        emit combo->activated(i);
        return true;
    }
    // The visible button of the dialog on show with `text`.
    QPushButton *dialogButton(const QString &text) {
        // The text must match in full, and hidden buttons are skipped.
        QPushButton *found = nullptr;
        if (!testsupport::waitUntil([&] {
                for (auto *dlg : window.findChildren<platform::ui::AlertDialog *>())
                    for (QPushButton *b : dlg->findChildren<QPushButton *>())
                        if (b->isVisible() && b->text() == text) found = b;
                return found != nullptr;
            }))
            ADD_FAILURE() << "no dialog shows a button \"" << text.toStdString() << "\" ("
                          << window.findChildren<platform::ui::AlertDialog *>().size() << " dialogs)";
        return found;
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::TwoStores *w = &recipePeople();
    // Declared before the window, so it is built first and destroyed after it: widgets still on
    // show can use the environment until they are gone.
    testsupport::AppEnvironment env;
    testsupport::NavigatorWindow window{{420, 860}};
    QString store;
};

} // namespace recipescreens
