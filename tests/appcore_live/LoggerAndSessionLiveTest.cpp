/*
 * Checks against a real back end that log rows and settings follow the current store. The logger
 * sends in the background, so each test logs a message made unique by a UUID and polls the table
 * until its row appears. The second test goes through a whole session: install, switch, read, log
 * and clear.
 */
#include "LiveFixture.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"

using namespace app;
using namespace appcorelive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {
// Matches the whole message, so rows of other tests or earlier runs are not counted.
int logRows(testsupport::TestBackend *be, const QString &message) {
    return be->scalar("SELECT count(*) FROM app_logs WHERE message = $1", {message}).toInt();
}
} // namespace

TEST_F(LiveTest, TheLogRowReachesTheBackEndOnlyWhenAStoreIsKnown) {
    const QString tag = QUuid::createUuid().toString();
    // Logged before any store is set; no row may ever come of it.
    AppLogger::info("auth", "không quán " + tag);
    AppLogger::storeId = people->storeA;
    AppLogger::info("auth", "có quán " + tag);
    ASSERT_TRUE(waitUntil([&] { return logRows(be, "có quán " + tag) == 1; }));
    const Json row = be->query("SELECT store_id::text, device_id, staff_name, level, tag, details FROM app_logs"
                               " WHERE message = $1", {"có quán " + tag})[0];
    // The row's author is the signed-in caller, whatever name the device has (none here: "System").
    EXPECT_EQ(row, Json({{"store_id", people->storeA.toStdString()}, {"device_id", "Unknown"},
                         {"staff_name", "Lan"}, {"level", "INFO"}, {"tag", "auth"}, {"details", nullptr}}));
    // Checked after the later message has arrived, which gives the earlier one time to show up if
    // it had been sent.
    EXPECT_EQ(logRows(be, "không quán " + tag), 0);
    EXPECT_EQ(be->scalar("SELECT count(*) FROM app_logs WHERE created_at > now() - interval '1 minute'"
                         " AND message = $1", {"có quán " + tag}),
              "1");
}

TEST_F(LiveTest, SessionSwitchScopesTheRepositoriesAndTheLogger) {
    // Lan starts in store A only and needs this membership to read store B. The conflict clause
    // allows for one that already exists.
    be->query("INSERT INTO store_members (user_id, store_id, role, is_owner) VALUES ($1, $2, 'manager', false)"
              " ON CONFLICT DO NOTHING RETURNING id", {people->lan, people->storeB});
    be->query("INSERT INTO app_settings (store_id, key, value) VALUES ($1, 'shop_name', 'Quán B thật')"
              " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id", {people->storeB});

    auto &session = container().notifier(sessionProvider);
    SessionData s;
    s.userId = people->lan;
    s.userName = QStringLiteral("Lan");
    s.storeId = people->storeA;
    session.setSession(s);
    // setSession stores no preference, so the starting store is written here by hand.
    useStore(people->storeA);

    runSync(session.updateStore({people->storeB, QStringLiteral("Quán B"), QStringLiteral("VL-BBB2"),
                                 QStringLiteral("manager"), false}));
    auto repo = container().read(settingsRepositoryProvider);
    // Nobody called useStore for store B: the repository finds it because updateStore wrote the
    // preference.
    EXPECT_EQ(runSync(repo->shopName()), "Quán B thật");

    const QString message = "sau khi đổi quán " + QUuid::createUuid().toString();
    AppLogger::info("checkout", message);
    ASSERT_TRUE(waitUntil([&] { return logRows(be, message) == 1; }));
    EXPECT_EQ(be->scalar("SELECT store_id::text || '|' || staff_name FROM app_logs WHERE message = $1", {message}),
              people->storeB + "|Lan");

    session.clear();
    EXPECT_EQ(AppLogger::storeId, std::nullopt);
}
