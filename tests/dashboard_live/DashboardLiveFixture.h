/*
 * Seeds one store's sales rows straight into the database and then reads them back through a
 * repository running as a signed-in member. SetUp makes two new stores and points the shared
 * client at the first, so a test starts with no rows of its own. The helpers chain by the ids they
 * answer: a member, customer or product id goes into an order, and the order's id into its items.
 * Rows put in the neighbour's store take the same path, which lets a test show that they stay out
 * of the figures.
 */
#pragma once
// A real back end for the dashboard figures: Alice owns a fresh store per test (Carol is its cashier), Bob owns
// another store as a neighbour. Orders, items, members and voids are seeded with superuser SQL; the shared client
// acts as Alice in her store.
#include "core/repositories/DashboardRepository.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>

namespace dashlive {

inline QDateTime localTime(const QDate &day, int h, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(day, QTime(h, mi, s, ms));
}

// Carries the instant as UTC with milliseconds, so the database session's own time zone cannot
// shift it: local midnight of 14 Dec at UTC+7 goes out as 2026-12-13T17:00:00.000Z.
inline QString utcText(const QDateTime &at) { return at.toUTC().toString(Qt::ISODateWithMs); }

// Only `at` lacks a usable default: a default QDateTime is invalid and formats as an empty string,
// so set it before calling order().
struct SeedOrder {
    double amount = 0;
    std::optional<QString> method = QStringLiteral("cash"); // none: NULL
    QString staff;    // store_members id; empty: NULL
    QString waiter;   // empty: NULL
    QString customer; // empty: NULL
    QDateTime at;
    QString status = QStringLiteral("completed");
    double discount = 0;
};

class DashboardLive : public ::testing::Test {
protected:
    void SetUp() override {
        store = testsupport::newStoreOf(world->alice, world->carol, QStringLiteral("Quán Số"));
        neighbour = testsupport::newStoreOf(world->bob, world->carol, QStringLiteral("Quán Bên"));
        // Comes after newStoreOf because the client needs the id of the store just made.
        actAs(world->aliceToken, store);
    }
    // The source is set through a free function and outlives this fixture, so it is cleared here
    // rather than left to the next test.
    void TearDown() override { platform::backend::setStoreIdSource(nullptr); }

    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        testsupport::actAs(*env.client(), token, current);
    }

    // A member of `inStore` with a new account; answers its store_members id. No name: NULL display name.
    QString member(const QString &inStore, const std::optional<QString> &name) {
        // One fresh id serves as both the account's key and the tail of its phone, so repeated
        // calls never collide. The account goes in first, since the membership row refers to it.
        const QString user = testsupport::newUuid();
        be->query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, $3)"
                                 " RETURNING id"),
                  {user, QStringLiteral("t-") + user, name.value_or(QString())});
        return be->scalar(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES"
                                         " ($1, $2, 'cashier') RETURNING id"),
                          {user, inStore});
    }
    QString customer(const QString &inStore) {
        return be->scalar(
            QStringLiteral("INSERT INTO public.customers (store_id, name) VALUES ($1, 'Khách') RETURNING id"),
            {inStore});
    }
    QString product(const QString &inStore, const QString &name, const std::optional<QString> &category) {
        return be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, category) VALUES ($1, $2, $3)"
                                         " RETURNING id"),
                          {inStore, name, category.value_or(QString())});
    }
    // Parameters travel as text and are cast in the SQL. Format 'f' with no decimals keeps large
    // sums out of exponent form (1250000 would otherwise print as 1.25e+06) but rounds fractions
    // away.
    QString order(const QString &inStore, const SeedOrder &o) {
        return be->scalar(
            QStringLiteral("INSERT INTO public.orders (id, store_id, total_amount, payment_method, staff_id, waiter_id,"
                           " customer_id, created_at, status, discount)"
                           " VALUES (gen_random_uuid(), $1, $2::numeric, $3, $4::uuid, $5::uuid, $6::uuid,"
                           " $7::timestamptz, $8, $9::numeric) RETURNING id"),
            {inStore, QString::number(o.amount, 'f', 0), o.method.value_or(QString()), o.staff, o.waiter, o.customer,
             utcText(o.at), o.status, QString::number(o.discount, 'f', 0)});
    }
    // An item of `orderId`; an empty product is NULL, and so is a null name.
    void item(const QString &inStore, const QString &orderId, const QString &productId, const QString &productName,
              const QString &name, double quantity, double subtotal, const QDateTime &at) {
        // The item's time is its own and is not taken from the order, and the subtotal is stored
        // as given, not worked out from the quantity.
        be->query(QStringLiteral("INSERT INTO public.order_items (store_id, order_id, product_id, product_name, name,"
                                 " quantity, subtotal, created_at) VALUES ($1, $2, $3::uuid, $4, $5, $6::numeric,"
                                 " $7::numeric, $8::timestamptz) RETURNING id"),
                  {inStore, orderId, productId, productName, name, QString::number(quantity),
                   QString::number(subtotal, 'f', 0), utcText(at)});
    }
    // No time is passed, so a void cannot be dated into another day from here.
    void voidRow(const QString &inStore, double amount, const QString &type = QStringLiteral("cancel_table")) {
        be->query(QStringLiteral("INSERT INTO public.void_audit_logs (id, store_id, void_type, amount) VALUES"
                                 " (gen_random_uuid(), $1, $3, $2::numeric) RETURNING id"),
                  {inStore, QString::number(amount, 'f', 0), type});
    }

    static qint64 ms(const QDateTime &at) { return at.toMSecsSinceEpoch(); }

    // Members are built in this order and destroyed in reverse, so the environment exists before
    // the repository and outlasts it.
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores *world = &testsupport::TwoStores::seeded(QStringLiteral("DB"), '6');
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live()}};
    app::DashboardRepository repo;
    QString store;
    QString neighbour;
};

} // namespace dashlive
