#pragma once
// A real back end for the stock tests: Alice owns the stores each test makes (Carol keeps their stock, role "stock",
// on a second device), Bob owns a store of his own (S2). Products and rows are seeded with superuser SQL; the shared client is the
// acting person's and the current store a fixed one.
#include "modules/kho/repository/KhoRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace stocklive {

// The people of every test (seeded once per program).
testsupport::TwoStores &people();

// Completion of calls started on several devices at once.
struct Tally {
    int done = 0;
    int ok = 0;
    QStringList errors;
};

class StockLive : public ::testing::Test {
protected:
    StockLive();
    void SetUp() override;
    void TearDown() override;

    // A store of Alice's own (Carol keeps its stock), empty.
    QString newStore();
    // A role of this test's store named `name` with the modules `modulesJson` (JSON text, as the role manager
    // stores them).
    void storeRole(const QString &name, const QString &modulesJson);
    // This device (the shared client) signed in with `token`, naming `current` as the current store (none: no
    // store). Only between calls: nothing the previous person started on this device may still be running.
    void actAs(const QByteArray &token, const std::optional<QString> &current);
    // A second device of the user on the same back end.
    std::unique_ptr<platform::backend::BackendClient> device(const QString &userId, const QString &current);
    // Counts `call` into `tally` when it ends (it runs on the device whose repository it was given).
    static void track(QCoro::Task<> call, std::shared_ptr<Tally> tally);

    struct ProductSeed {
        QString name;
        QString unit = QStringLiteral("kg");
        double stock = 0;
        double average = 0;
        double latest = 0;
        double min = 0;
    };
    QString product(const QString &inStore, const ProductSeed &p);
    double number(const QString &sql, const QStringList &params = {});
    int count(const QString &sql, const QStringList &params = {});
    double stockOf(const QString &productId);
    // The message of the error `f` throws ("" when it throws none).
    static QString errorOf(const std::function<void()> &f);
    // The value of the SQL `expression` evaluated inside a function of the back end (as another function of it
    // would call it) on behalf of the user `userId`, in a transaction of its own.
    Json valueInsideFunction(const QString &userId, const QString &expression);

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::TwoStores *people = &stocklive::people();
    testsupport::AppEnvironment env;
    std::shared_ptr<app::CoreProductRepository> products = std::make_shared<app::CoreProductRepository>();
    app::KhoRepository repo{products};
    QString store;
};

} // namespace stocklive
