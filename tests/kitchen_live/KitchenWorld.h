/*
 * Gives the live kitchen tests a shared world and a fixture to run the app in as alice. The first
 * World::get() seeds the stores and later calls in the process reuse them, so rows a test writes
 * stay until something deletes them. Fixtures reach the database directly through db(), while
 * callAs goes through one person's client, as a second device would.
 */
#pragma once
// Two stores on the throw-away back end (alice owns S1 and carol waits tables there; bob owns S2), one client per
// person as one device each, and the kitchen's seeding helpers.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/backend/StoreIdSource.h"

#include <gtest/gtest.h>

#include <QUuid>
#include <memory>

namespace kitchenlive {

using platform::backend::BackendClient;

inline testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The token tells the person and the header the store: alice's and carol's clients differ by token
// alone.
inline std::unique_ptr<BackendClient> clientOf(const QByteArray &token, const QString &store) {
    auto client = std::make_unique<BackendClient>(QUrl(db().baseUrl()), QString::fromUtf8(db().anonKey()));
    client->setAccessToken(QString::fromUtf8(token));
    client->setHeader("x-store-id", store.toUtf8());
    return client;
}

struct World : testsupport::TwoStores {
    std::unique_ptr<BackendClient> aliceClient, carolClient, bobClient;
    // The world is never deleted, so the raw client pointers handed out by fixtures stay valid
    // between tests.
    static World &get() {
        static World *w = nullptr;
        if (w) return *w;
        w = new World();
        // Fills the base part only; the clients come after it because they need its tokens and
        // store ids.
        static_cast<testsupport::TwoStores &>(*w) = testsupport::TwoStores::seed(QStringLiteral("KB"), '5');
        w->aliceClient = clientOf(w->aliceToken, w->s1);
        w->carolClient = clientOf(w->carolToken, w->s1);
        w->bobClient = clientOf(w->bobToken, w->s2);
        return *w;
    }
};

// The name and arguments are taken by value, so they live in the coroutine across the await; the
// client must outlive the task.
inline QCoro::Task<Json> callAs(BackendClient *client, QString function, Json args) {
    platform::backend::QueryBuilder call = client->rpc(function, std::move(args));
    Json answer = co_await call.execute();
    co_return answer;
}

inline QString seedProduct(const QString &store, const QString &name, const QString &category,
                           const QString &sellPrice = QStringLiteral("0")) {
    return db().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, category, sell_price)"
                                      " VALUES ($1, $2, $3, $4::numeric) RETURNING id"),
                       {store, name, category, sellPrice});
}

class KitchenLive : public ::testing::Test {
protected:
    void SetUp() override {
        BackendClient::setInstanceForTests(w.aliceClient.get());
        testsupport::FixedStoreSource::install(w.s1);
    }
    // An override must still call this, or the next test inherits the global client and store
    // source.
    void TearDown() override {
        platform::backend::setStoreIdSource(nullptr);
        BackendClient::setInstanceForTests(nullptr);
    }
    QString scalar(const QString &sql, const QStringList &params = {}) { return db().scalar(sql, params); }
    Json query(const QString &sql, const QStringList &params = {}) { return db().query(sql, params); }

    // Declared before env, so the stores are seeded before the first app environment is built.
    World &w = World::get();
    testsupport::AppEnvironment env;
};

} // namespace kitchenlive
