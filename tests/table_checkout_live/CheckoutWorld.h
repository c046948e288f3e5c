/*
 * Sets up the state a checkout needs and gives tests short calls to change it, pay and read the
 * result back. SetUp() fills the store, table and session ids, and the helpers fall back on those
 * members, so a test usually adds lines, builds a request for the current session and passes it to
 * checkout() or refusal(). Seeding and read-back go straight to the database through the test back
 * end, while the payment travels through a member's client with that person's token and store
 * header. A test that pays and wants to go on must assign a new session itself.
 */
#pragma once
// A real back end for table checkouts: each test gets a store of its own (Alice owns it, Carol is its cashier on
// a second device; Bob owns another store) with one zone, one table and an open session. Rows are seeded with
// superuser SQL; the checkout goes through TableCheckoutRepository as the acting person.
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/MemberClient.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

#include <QDate>
#include <memory>

namespace checkoutlive {

using app::ban::TableCheckoutRepository;
using app::ban::TableCheckoutRequest;
using app::ban::TableSale;
using platform::backend::BackendClient;

// Tests fill this with designated initialisers, which must follow the declaration order. Empty
// product, note and modifiers texts are stored as SQL NULL.
struct Line {
    QString product; // product id, empty for none
    QString name = QStringLiteral("Trà đào");
    double price = 45000;
    // Kept as text and cast to numeric by the database, so a fractional quantity arrives exactly
    // as written.
    QString quantity = QStringLiteral("1");
    QString status = QStringLiteral("chua_gui");
    QString note;
    QString modifiers;
};

class CheckoutLive : public ::testing::Test {
protected:
    CheckoutLive() : env({.backend = testsupport::Backend::live()}) {}

    // The order matters: device() copies the store id into a header, so the store has to exist
    // before the clients, and the table row needs the zone's id just as the session needs the
    // table's.
    void SetUp() override {
        store = testsupport::newStoreOf(people.alice, people.carol, QStringLiteral("Quán Lan"));
        source = testsupport::FixedStoreSource::install(store);
        alice = device(people.aliceToken);
        carol = device(people.carolToken);
        const QString zone = scalar(QStringLiteral("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Sân vườn')"
                                                   " RETURNING id"),
                                    {store});
        table = scalar(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name) VALUES ($1, $2,"
                                      " 'Bàn 5') RETURNING id"),
                       {store, zone});
        session = openSession();
    }
    // The store source is global to the process, so it is cleared before the next test installs
    // its own.
    void TearDown() override { platform::backend::setStoreIdSource(nullptr); }

    // An empty url means the back end's own address; another one lets a test put a proxy in
    // between. The store header is fixed when the client is made, and a caller may overwrite it to
    // act from another store.
    std::unique_ptr<BackendClient> device(const QByteArray &token, const QString &url = {}) {
        auto c = std::make_unique<BackendClient>(QUrl(url.isEmpty() ? be->baseUrl() : url),
                                                 QString::fromLatin1(be->anonKey()));
        c->setAccessToken(QString::fromLatin1(token));
        c->setHeader("x-store-id", store.toUtf8());
        return c;
    }
    // Only returns the new id. Helpers keep using the old session until the caller assigns the
    // result to the session member.
    QString openSession() {
        return scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id) VALUES ($1, $2) RETURNING id"),
                      {store, table});
    }
    // The cost is placed in the statement as text, which lets the default become a real SQL NULL;
    // pass a numeric literal for an actual cost. The other values are bound as parameters.
    QString product(const QString &name, double stock = 100, const QString &cost = QStringLiteral("null"),
                    const QString &unit = QStringLiteral("ly")) {
        return scalar(QStringLiteral("INSERT INTO public.products (store_id, name, stock_qty, cost_price_latest, unit)"
                                     " VALUES ($1, $2, $3::numeric, %1, $4) RETURNING id")
                          .arg(cost),
                      {store, name, QString::number(stock), unit});
    }
    // A recipe of `sold` taking `grams` of `ingredient` per serving.
    void recipe(const QString &sold, const QString &ingredient, double grams) {
        // The id is made here because both inserts in the one statement text need it.
        const QString id = testsupport::newUuid();
        // The first arg() call fills %1 to %4 in one pass, and the second then fills %5, the
        // lowest marker left.
        be->exec(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id) VALUES ('%1', '%2',"
                                " 'CT', '%3'); INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id,"
                                " quantity, unit) VALUES ('%1', '%4', %5, 'gram')")
                     .arg(id, store, sold, ingredient)
                     .arg(grams));
    }
    // One stored line of `onSession` (of the test's session when empty), added after the ones before.
    QString line(const Line &l, const QString &onSession = {}) {
        // clock_timestamp() moves on even within a transaction, so lines sorted by added_at come
        // out in the order they were added. The price is written in fixed notation because
        // QString::number keeps six significant digits by default: 1234567 would turn into
        // 1.23457e+06.
        return scalar(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id,"
                                     " product_name, unit_price, quantity, kitchen_status, note, modifiers_json,"
                                     " added_at) VALUES ($1, $2, nullif($3, '')::uuid, $4, $5::numeric, $6::numeric,"
                                     " $7, nullif($8, ''), nullif($9, ''), clock_timestamp()) RETURNING id"),
                      {store, onSession.isEmpty() ? session : onSession, l.product, l.name,
                       QString::number(l.price, 'f', 0), l.quantity, l.status, l.note, l.modifiers});
    }
    QString customer(double points = 0, int stamps = 0) {
        return scalar(QStringLiteral("INSERT INTO public.customers (store_id, name, phone, loyalty_pts, stamp_count)"
                                     " VALUES ($1, 'Lan Anh', '0901234567', $2::numeric, $3::integer) RETURNING id"),
                      {store, QString::number(points), QString::number(stamps)});
    }
    void setting(const QString &key, const QString &value) {
        // Setting the same key again in this store replaces its value, so a test can change a
        // setting midway.
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                 " ON CONFLICT (store_id, key) DO UPDATE SET value = EXCLUDED.value RETURNING id"),
                  {store, key, value});
    }
    // The extra text is run as further SQL after the insert, for example to set more columns on
    // the new coupon.
    void coupon(const QString &code, const QString &type, double value, const QString &extra = {}) {
        be->exec(QStringLiteral("INSERT INTO public.coupons (id, store_id, code, discount_type, value) VALUES"
                                " ('%1', '%2', '%3', '%4', %5); %6")
                     .arg(testsupport::newUuid(), store, code, type)
                     .arg(value)
                     .arg(extra));
    }

    // Every call makes a new order id. Copying a request keeps the id and so repeats the same
    // order, while calling this again asks for a different sale. The session is taken as it stands
    // now, and the total must match the stored lines or the checkout is refused.
    TableCheckoutRequest request(double itemsTotal) {
        TableCheckoutRequest r;
        r.orderId = testsupport::newUuid();
        r.sessionId = session;
        r.itemsTotal = itemsTotal;
        r.localDate = QDate::currentDate();
        return r;
    }
    TableSale checkout(const TableCheckoutRequest &r, BackendClient *as = nullptr) {
        // The temporary repository lives until the end of this expression, and runSync waits for
        // the task within it, so the task does not outlive its repository. A failed checkout comes
        // out as an exception.
        return testsupport::runSync(TableCheckoutRepository(as ? as : alice.get()).checkout(r));
    }
    // The refusal's message, empty when the checkout went through.
    QString refusal(const TableCheckoutRequest &r, BackendClient *as = nullptr) {
        try {
            checkout(r, as);
        } catch (const platform::backend::BackendError &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QString scalar(const QString &sql, const QStringList &params = {}) { return be->scalar(sql, params); }
    Json query(const QString &sql, const QStringList &params = {}) { return be->query(sql, params); }
    int count(const QString &table, const QString &where, const QStringList &params) {
        // A table name cannot be a bound parameter, so it and the condition are placed in the
        // text; values belong in params, matched to $1, $2 and so on in the condition.
        return scalar(QStringLiteral("SELECT count(*) FROM public.%1 WHERE %2").arg(table, where), params).toInt();
    }
    double stockOf(const QString &productId) {
        return scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {productId}).toDouble();
    }
    // Joins status and total so one comparison covers both: an unpaid session reads "open/0". It
    // follows the session member, so read it before assigning a new one.
    QString sessionStatus() {
        return scalar(QStringLiteral("SELECT status || '/' || total_amount FROM public.ban_sessions WHERE id = $1"),
                      {session});
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // Members are initialised in declaration order, so the back end and the seeded people are
    // there before the environment is built.
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &people = testsupport::TwoStores::seeded(QStringLiteral("TC"), '7');
    testsupport::AppEnvironment env;
    std::shared_ptr<testsupport::FixedStoreSource> source;
    std::unique_ptr<BackendClient> alice, carol;
    QString store, table, session;
};

} // namespace checkoutlive
