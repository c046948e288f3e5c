#pragma once
// A real back end for loyalty and the wallet: Lan owns the stores each test makes, Hoa works in them on a second
// device, Minh owns a store of his own. Rows are seeded with superuser SQL; the shared client is the acting
// person's and the current store a fixed one.
#include "modules/loyalty/LoyaltyApi.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/QtPrinters.h"
#include "support/ThreePeople.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>
#include <memory>

namespace loyaltylive {

// Lan and Hoa without a store, Minh owning "Quán Minh".
struct People : testsupport::ThreePeople {
    static People &get() {
        static People *p =
            new People{testsupport::ThreePeople::create(QStringLiteral("+8494400000"), QStringLiteral("VL-LMINH"))};
        return *p;
    }
};

struct Customer {
    QString name = QStringLiteral("Lan Anh");
    double points = 0, spent = 0, real = 0, bonus = 0;
    QString capPct;                              // null: none
    QString expiresAt;                           // SQL timestamptz text; null: none
    QString isDeleted = QStringLiteral("false"); // "true", "false" or null
};

class LoyaltyLive : public ::testing::Test {
protected:
    explicit LoyaltyLive(testsupport::AppOptions look = {}) : env(onTheLiveBackEnd(std::move(look))) {}
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::live();
        return o;
    }
    void SetUp() override {
        store = newStore();
        actAs(people->lanToken, store);
    }
    void TearDown() override { platform::backend::setStoreIdSource(nullptr); }

    // A store of Lan's own (Hoa works there too), with nothing in it.
    QString newStore() {
        const QString id = testsupport::newUuid();
        be->query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                 " ($1, 'Quán Lan', $2, $3) RETURNING id"),
                  {id, QStringLiteral("VL-") + id.left(6).toUpper(), people->lan});
        be->query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                 " ($1, $3, 'owner', true), ($2, $3, 'cashier', false) RETURNING id"),
                  {people->lan, people->hoa, id});
        return id;
    }
    // The shared client signed in with `token`, naming `current` as the current store.
    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        env.client()->setAccessToken(QString::fromLatin1(token));
        if (current)
            env.client()->setHeader("x-store-id", current->toUtf8());
        else
            env.client()->removeHeader("x-store-id");
        testsupport::FixedStoreSource::install(current);
    }
    // A second device of `token` on the same back end.
    std::unique_ptr<platform::backend::BackendClient> device(const QByteArray &token, const QString &current) {
        auto c =
            std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()), QString::fromLatin1(be->anonKey()));
        c->setAccessToken(QString::fromLatin1(token));
        c->setHeader("x-store-id", current.toUtf8());
        return c;
    }
    QString customer(const QString &inStore, const Customer &c = {}) {
        return be->scalar(
            QStringLiteral("INSERT INTO public.customers (store_id, name, loyalty_pts, total_spent, real_balance,"
                           " bonus_balance, bonus_cap_pct, bonus_expires_at, is_deleted)"
                           " VALUES ($1, $2, trim_scale($3::numeric), trim_scale($4::numeric), trim_scale($5::numeric),"
                           " trim_scale($6::numeric), $7::numeric,"
                           " $8::timestamptz, $9::boolean) RETURNING id"),
            {inStore, c.name, QString::number(c.points, 'f', 2), QString::number(c.spent, 'f', 2),
             QString::number(c.real, 'f', 2), QString::number(c.bonus, 'f', 2), c.capPct, c.expiresAt, c.isDeleted});
    }
    // A top-up package of `inStore` (superuser SQL).
    void package(const QString &inStore, const QString &name, double minAmount, double bonusPct, int sortOrder = 0) {
        be->query(QStringLiteral("INSERT INTO public.topup_packages (id, store_id, name, min_amount, bonus_pct,"
                                 " sort_order) VALUES (gen_random_uuid(), $1, $2, $3::numeric, $4::numeric,"
                                 " $5::integer) RETURNING id"),
                  {inStore, name, QString::number(minAmount, 'f', 2), QString::number(bonusPct, 'f', 4),
                   QString::number(sortOrder)});
    }
    // The five default packages: 100,000 → 5 %, 200,000 → 10 %, 500,000 → 15 %, 1,000,000 → 20 %, 2,000,000 → 30 %.
    void defaultPackages(const QString &inStore) {
        package(inStore, QString::fromUtf8("Gói Đồng"), 100000, 5, 0);
        package(inStore, QString::fromUtf8("Gói Bạc"), 200000, 10, 1);
        package(inStore, QString::fromUtf8("Gói Vàng"), 500000, 15, 2);
        package(inStore, QString::fromUtf8("Gói Bạch Kim"), 1000000, 20, 3);
        package(inStore, QString::fromUtf8("Gói Kim Cương"), 2000000, 30, 4);
    }
    // One column of a customer as text.
    QString column(const QString &customerId, const QString &expr) {
        return be->scalar(QStringLiteral("SELECT %1 FROM public.customers WHERE id = $1").arg(expr), {customerId});
    }
    int count(const QString &table, const QString &where, const QStringList &params) {
        return be->scalar(QStringLiteral("SELECT count(*) FROM public.%1 WHERE %2").arg(table, where), params).toInt();
    }

    std::shared_ptr<app::LoyaltyRepository> repo = std::make_shared<app::LoyaltyRepository>();
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env;
    QString store;
};

using testsupport::failureText;

} // namespace loyaltylive
