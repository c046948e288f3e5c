#pragma once
// Two stores on the throw-away back end, their members and one client per member (each with its own token and
// "x-store-id"), plus the fixture that makes alice's client the shared one and S1 the current store.
#include "support/AppEnvironment.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"

#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace live {

struct Stores {
    QString s1, s2;
    QString alice, carol, bob;  // alice and carol work in S1 (two devices), bob only in S2
    std::unique_ptr<platform::backend::BackendClient> aliceClient, carolClient, bobClient, anonClient;
    static Stores &get();
};

// A store of its own for a test that lists a whole store, owned by alice, with a client of hers naming it.
struct OwnStore {
    QString id;
    std::unique_ptr<platform::backend::BackendClient> client;
};
OwnStore newStoreOfAlice();

testsupport::TestBackend &db();
QString newId();
// A product / customer written with superuser SQL (no row security).
QString seedProduct(const QString &store, const QString &name, const QString &stockQty = QStringLiteral("0"));
QString seedCustomer(const QString &store, const QString &name, const QString &points = QStringLiteral("0"));

// Counts finished tasks without stopping at the first failure.
struct Tally {
    int done = 0;
    int failed = 0;
};
QCoro::Task<> tally(QCoro::Task<> task, std::shared_ptr<Tally> t);

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes `client` the shared one and `store` the current store.
    void actAs(platform::backend::BackendClient &client, const std::optional<QString> &store);

    Stores &w = Stores::get();
    testsupport::AppEnvironment env;  // the shared client is one of the members' own
};

} // namespace live
