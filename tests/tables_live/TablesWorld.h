#pragma once
// The table-service world on the throw-away back end: store S1 (alice owns it, carol waits tables there) and
// store S2 (bob owns it; carol works there too), one client per person, repositories with short waits, and
// seeding with superuser SQL.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include "modules/ban/repository/BanRepository.h"
#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>

namespace tableslive {

using platform::backend::BackendClient;

struct World : testsupport::TwoStores {
    std::unique_ptr<BackendClient> aliceClient, carolClient, bobClient;
    static World &get();
};

testsupport::TestBackend &db();
QString newId();
// A client of the user's token whose "x-store-id" names `store`.
std::unique_ptr<BackendClient> clientOf(const QByteArray &token, const QString &store);
// A store of alice's own (for tests that list a whole store).
QString newStoreOfAlice();

QString seedZone(const QString &store, const QString &name, std::optional<int> sortOrder = 0, bool active = true);
QString seedTable(const QString &store, const QString &zone, const QString &name, bool active = true);
QString seedProduct(const QString &store, const QString &name, std::optional<QString> stationCode = std::nullopt);
// A product of `store` on the menu at `sellPrice`.
QString seedPricedProduct(const QString &store, const QString &name, double sellPrice);
// A zone with one table in `store`; answers the table id.
QString seedFloorTable(const QString &store, const QString &tableName = QStringLiteral("Bàn 1"));
// A line of a session at 10 000 đ (added now); answers its id.
struct LineSeed {
    QString quantity = QStringLiteral("1");
    QString note; // null when empty
    QString modifiersJson;
    QString status = QStringLiteral("chua_gui");
};
QString seedLine(const QString &store, const QString &session, const QString &product, const QString &name,
                 const LineSeed &line = {});

// A task started now; wait with waitUntil([&] { return st->done; }), then read st->out or st->err.
template <typename T>
std::shared_ptr<testsupport::detail::RunState<T>> start(QCoro::Task<T> task) {
    auto st = std::make_shared<testsupport::detail::RunState<T>>();
    testsupport::detail::drive<T>(std::move(task), st);
    return st;
}

// The error of a failed task (its server code and message), or an empty code when it did not fail.
struct Refusal {
    int status = 0;
    QString code;
    QString message;
};
Refusal refusalOf(QCoro::Task<> task);
Refusal refusalOf(QCoro::Task<Json> task);

QCoro::Task<Json> callAs(BackendClient *client, QString function, Json args);

class TablesLive : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString scalar(const QString &sql, const QStringList &params = {}) { return db().scalar(sql, params); }
    Json query(const QString &sql, const QStringList &params = {}) { return db().query(sql, params); }

    World &w = World::get();
    testsupport::AppEnvironment env;
    app::ban::BanRepository::Intervals fast{.zonesMs = 100,
                                            .tablesMs = 100,
                                            .sessionsMs = 100,
                                            .itemsMs = 100,
                                            .modifiersMs = 100,
                                            .lockStepMs = 10,
                                            .retries = 2};
    app::ban::BanRepository alice{w.aliceClient.get(), fast};
    app::ban::BanRepository carol{w.carolClient.get(), fast};
    app::ban::BanRepository bob{w.bobClient.get(), fast};
};

} // namespace tableslive
