/*
 * Gives a test its own store on a running back end, with what it needs to seed rows, sell and read
 * the result back. SetUp makes the store and signs the shared client in; the seeding helpers write
 * rows under that store id, so they have to be called after it. A sale goes from the models they
 * return through the cart to checkout(), which runs it to its end. The count and scalar helpers
 * then read the tables themselves, not the models. TearDown clears the process-wide hooks.
 */
#pragma once
// A real back end for counter sales: Alice owns the stores each test makes, Carol is their cashier on a second
// device, Bob owns a store of his own (testsupport::TwoStores). Rows are seeded with superuser SQL; the shared
// client is the acting person's and the current store a fixed one.
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/MemberClient.h"
#include "support/QtPrinters.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>
#include <memory>

namespace poslive {

// Meant for designated initialisers, which must follow the order of the fields: .price before
// .stock compiles, the reverse does not.
struct Product {
    QString name = QStringLiteral("Trà đào");
    double price = 25000, cost = 8000, stock = 100;
    QString unit = QStringLiteral("ly");
};

// Members are built in the order they are declared, so the back end and the seeded people exist
// before the environment that runs against them.
class PosLive : public ::testing::Test {
protected:
    explicit PosLive(testsupport::AppOptions options = {}) : env(onTheLiveBackEnd(std::move(options))) {}
    // Static because it runs in the constructor's initialiser list, before env exists; it replaces
    // whatever back end the options named.
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions options) {
        options.backend = testsupport::Backend::live();
        return options;
    }
    void SetUp() override {
        store = testsupport::newStoreOf(people.alice, people.carol, QStringLiteral("Quán Lan"));
        actAs(people.aliceToken, store);
    }
    // Both hooks are process-wide. A test that set the clock to 2031 would otherwise leave the
    // next one selling on that day.
    void TearDown() override {
        platform::backend::setStoreIdSource(nullptr);
        app::PosRepository::setClockForTests(nullptr);
    }

    // The shared client signed in with `token`, naming `current` as the current store.
    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        testsupport::actAs(*env.client(), token, current);
    }
    // Another device of `token` on the same back end (or behind `url`).
    std::unique_ptr<platform::backend::BackendClient> device(const QByteArray &token, const QString &current,
                                                             const QString &url = {}) {
        // This client carries its store in a header of its own, apart from the shared one. The
        // caller owns it and must keep it until its calls have finished.
        auto c = std::make_unique<platform::backend::BackendClient>(QUrl(url.isEmpty() ? be->baseUrl() : url),
                                                                    QString::fromLatin1(be->anonKey()));
        c->setAccessToken(QString::fromLatin1(token));
        c->setHeader("x-store-id", current.toUtf8());
        return c;
    }

    // The model repeats the values just written, without reading the row back. Numbers are sent as
    // text with three decimals and cast to numeric, so 2.5 goes in as 2.500. The model's stockQty
    // does not follow later sales; stockOf() reads the row for that.
    app::ProductModel product(const Product &p = {}) {
        app::ProductModel m;
        m.id = be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, unit, sell_price, cost_price,"
                                         " stock_qty) VALUES ($1, $2, $3, $4::numeric, $5::numeric, $6::numeric)"
                                         " RETURNING id"),
                          {store, p.name, p.unit, QString::number(p.price, 'f', 3), QString::number(p.cost, 'f', 3),
                           QString::number(p.stock, 'f', 3)});
        m.name = p.name;
        m.sellPrice = p.price;
        m.costPrice = p.cost;
        m.unit = p.unit;
        m.stockQty = p.stock;
        return m;
    }
    // A recipe of `sold` taking `grams` of `ingredient` (counted in gram) per serving.
    QString recipe(const app::ProductModel &sold, const QString &ingredient, double grams,
                   const QString &createdAt = QStringLiteral("now()")) {
        // createdAt is pasted in as an SQL expression, which lets now() work; a fixed time has to
        // bring its own quotes.
        const QString id = testsupport::newUuid();
        be->exec(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id, created_at)"
                                " VALUES ('%1', '%2', 'CT %3', '%4', %5)")
                     .arg(id, store, sold.name, sold.id, createdAt));
        if (!ingredient.isEmpty())
            be->exec(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                                    " VALUES ('%1', '%2', %3, 'gram')")
                         .arg(id, ingredient)
                         .arg(grams));
        return id;
    }
    QString customer(double points = 0, double real = 0, double bonus = 0) {
        // QString::number() keeps six significant digits: 2000000 is sent as 2e+06, which numeric
        // reads exactly, but 1234567 would arrive as 1234570.
        return be->scalar(QStringLiteral("INSERT INTO public.customers (store_id, name, phone, loyalty_pts,"
                                         " real_balance, bonus_balance) VALUES ($1, 'Lan Anh', '0901234567',"
                                         " $2::numeric, $3::numeric, $4::numeric) RETURNING id"),
                          {store, QString::number(points), QString::number(real), QString::number(bonus)});
    }
    QString coupon(const QString &code, const QString &type, double value, double minimum = 0,
                   const QString &extra = {}) {
        const QString id = testsupport::newUuid();
        be->exec(QStringLiteral("INSERT INTO public.coupons (id, store_id, code, discount_type, value,"
                                " min_order_amount) VALUES ('%1', '%2', '%3', '%4', %5, %6); %7")
                     .arg(id, store, code, type)
                     .arg(value)
                     .arg(minimum)
                     .arg(extra));
        return id;
    }
    app::CouponModel couponModel(const QString &id) {
        // Takes the whole row as JSON, so the model sees the stored columns under their own names;
        // [0] needs the coupon to exist.
        const Json row =
            be->query(QStringLiteral("SELECT to_jsonb(c) AS row FROM public.coupons c WHERE id = $1"), {id})[0]["row"];
        return app::CouponModel::fromMap(row);
    }
    QString scalar(const QString &sql, const QStringList &params = {}) { return be->scalar(sql, params); }
    int count(const QString &table, const QString &where, const QStringList &params) {
        // table and where are pasted into the statement, while params are bound to $1 and up.
        return be->scalar(QStringLiteral("SELECT count(*) FROM public.%1 WHERE %2").arg(table, where), params).toInt();
    }
    double stockOf(const QString &productId) {
        return scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {productId}).toDouble();
    }

    app::CartNotifier &cart() { return env.container().notifier(app::cartProvider); }
    app::CartState cartState() { return env.container().read(app::cartProvider); }
    // Waits for the coroutine to end; where a refusal is expected, the tests pass
    // cart().checkout(repo) to failureText() instead.
    app::CompletedSale checkout() { return testsupport::runSync(cart().checkout(repo)); }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &people = testsupport::TwoStores::seeded(QStringLiteral("PO"), '5');
    testsupport::AppEnvironment env;
    std::shared_ptr<app::PosRepository> repo = std::make_shared<app::PosRepository>();
    QString store;
};

using testsupport::failureText;

} // namespace poslive
