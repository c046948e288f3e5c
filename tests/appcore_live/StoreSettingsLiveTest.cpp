/*
 * Checks the settings repository against a real back end: defaults, overwriting, the text form of
 * numbers and the border between stores. Values are written through the repository and compared
 * with the table through the test's own connection, or the other way round. The repository acts as
 * whoever's token the client holds, on the store named in the preferences.
 */
#include "LiveFixture.h"

#include "core/repositories/AppSettingsRepository.h"
#include "platform/backend/BackendError.h"

using namespace app;
using namespace appcorelive;
using testsupport::runSync;

TEST_F(LiveTest, SettingsDefaultUntilWrittenAndOneRowPerStoreAndKey) {
    useStore(people->storeA);
    AppSettingsRepository repo;
    // Until a shop name is set, the store's own name.
    EXPECT_EQ(runSync(repo.shopName()), be->scalar("SELECT name FROM stores WHERE id = $1", {people->storeA}));
    // An unset rate has a default, while an unset latitude has none and comes back as
    // std::nullopt.
    EXPECT_EQ(runSync(repo.loyaltyRate()), 10000);
    EXPECT_EQ(runSync(repo.attendanceLat()), std::nullopt);

    runSync(repo.set("shop_name", "Quán Mơ"));
    // The first row's id is kept to show below that the second write reused the row's place but
    // not its id.
    const QString firstId = be->scalar("SELECT id FROM app_settings WHERE store_id = $1 AND key = 'shop_name'",
                                       {people->storeA});
    runSync(repo.set("shop_name", "Quán Mơ 2"));
    const Json rows = be->query("SELECT id, value FROM app_settings WHERE store_id = $1 AND key = 'shop_name'",
                                {people->storeA});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["value"], "Quán Mơ 2");
    EXPECT_NE(QString::fromStdString(rows[0]["id"].get<std::string>()), firstId);  // each write sends a new id
    EXPECT_EQ(runSync(repo.shopName()), "Quán Mơ 2");

    // The text is stored as given; reading it as a number fails and yields the default of 10000
    // again.
    runSync(repo.set("loyalty_rate", "không phải số"));
    EXPECT_EQ(runSync(repo.loyaltyRate()), 10000);
    runSync(repo.set("loyalty_rate", "2500"));
    EXPECT_EQ(runSync(repo.loyaltyRate()), 2500);
}

TEST_F(LiveTest, AttendanceConfigIsStoredAsTexts) {
    useStore(people->storeA);
    AppSettingsRepository repo;
    runSync(repo.saveAttendanceConfig(QStringLiteral("Tọa độ chuẩn của quán"), 10.7626, 106.6602, 150));
    const Json rows = be->query("SELECT key, value FROM app_settings WHERE store_id = $1 AND key LIKE 'attendance_%'"
                                " ORDER BY key", {people->storeA});
    // Numbers are stored as texts with a decimal part, so the whole radius 150 becomes "150.0" and
    // still reads back as 150.
    EXPECT_EQ(rows, Json::parse(R"([{"key":"attendance_address","value":"Tọa độ chuẩn của quán"},
        {"key":"attendance_latitude","value":"10.7626"},{"key":"attendance_longitude","value":"106.6602"},
        {"key":"attendance_radius","value":"150.0"}])"));
    EXPECT_EQ(runSync(repo.attendanceLat()), 10.7626);
    EXPECT_EQ(runSync(repo.attendanceRadius()), 150);
}

TEST_F(LiveTest, AMemberOfAnotherStoreCannotReadOrWriteTheSettings) {
    // Written past the repository, so the row surely exists and an empty answer below means
    // hidden, not missing.
    be->query("INSERT INTO app_settings (store_id, key, value) VALUES ($1, 'drive_service_account', '{\"k\":1}')"
              " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id",
              {people->storeA});
    signInAs(people->minhToken);
    useStore(people->storeA);  // Minh names store A, but is no member of it
    AppSettingsRepository repo;
    EXPECT_EQ(runSync(repo.get("drive_service_account")), std::nullopt);
    // Naming the store in the default header as well must not open it. A read that is not allowed
    // looks like an unset key, whereas a write throws.
    client->setHeader("x-store-id", people->storeA.toUtf8());
    EXPECT_EQ(runSync(repo.get("drive_service_account")), std::nullopt);
    EXPECT_THROW(runSync(repo.set("shop_name", "chiếm quán")), platform::backend::BackendError);
    EXPECT_EQ(be->scalar("SELECT count(*) FROM app_settings WHERE store_id = $1 AND value = 'chiếm quán'",
                         {people->storeA}),
              "0");

    // Same key, same store and same header with Lan's token: the value appears, so the membership
    // made the difference.
    signInAs(people->lanToken);
    EXPECT_EQ(runSync(repo.get("drive_service_account")), QStringLiteral("{\"k\":1}"));
}
