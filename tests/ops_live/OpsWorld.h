#pragma once
// Two stores on the throw-away back end: Lan owns A, Bình is a waiter ("Phục vụ") of A with two devices, Chi a
// second waiter of A, Minh owns B. Each test starts as Lan on her device with A as the current store.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FakeDrive.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"

#include "modules/ops/repositories/OpsRepository.h"
#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace opslive {

struct World {
    QString a, b;
    QString lan, binh, chi, minh;
    std::unique_ptr<platform::backend::BackendClient> lanClient, binhPhone, binhTablet, chiClient, minhClient;
    static World &get();
};

testsupport::TestBackend &db();
QString newId();
// A template of `store` written with superuser SQL; answers its id.
QString seedTemplate(const QString &store, const QString &title, const QString &roleId = {});
// The photo drive of `store` is `drive` (VELICO_DRIVE_API_URL set, a root folder "Velico" in it, the store's
// drive settings written); answers the root folder's id.
QString useFakeDrive(testsupport::FakeDrive &drive, const QString &store);
// A small file that stands in for a photo, in `dir`.
QString writePhoto(const QTemporaryDir &dir, const QString &name = QStringLiteral("proof.jpg"));
// `count` logs of `store` on `day` (templates made for them), staff ids from `staffIds` in turn.
void seedLogs(const QString &store, const QDate &day, int count, const QStringList &staffIds);

class OpsLiveTest : public ::testing::Test {
protected:
    OpsLiveTest() = default;
    explicit OpsLiveTest(testsupport::AppOptions options) : env(std::move(options)) {}
    void SetUp() override;
    void TearDown() override;
    // Makes `client` the shared one and `store` the current store (none: no store chosen).
    void actAs(platform::backend::BackendClient &client, const std::optional<QString> &store);
    int count(const QString &sql, const QStringList &params = {});

    World &w = World::get();
    testsupport::AppEnvironment env;
    app::ops::OpsRepository repo;
};

// Counts for the robust stream's reads: every list a fetch or a live list delivered.
struct ReadCounter {
    int fetches = 0;
    int largestFetch = 0;
    int largestLiveList = 0;
};
// Installs a row source that counts (and restores the default one when destroyed).
class CountingRows {
public:
    CountingRows();
    ~CountingRows();
    std::shared_ptr<ReadCounter> counter = std::make_shared<ReadCounter>();
};

} // namespace opslive
