/*
 * Checks how settings are parsed, read with their defaults and written as requests. The number
 * tests call plain functions; the others run the repository's coroutines to the end with runSync,
 * name the current store in the faked preference "auth_store_id" and choose the server's reply
 * through onRequest. A read can end in three ways: the stored value, a default or no value where
 * nothing usable is stored, and an exception where the request failed. The tests keep these apart,
 * because a failure taken for a default would go unnoticed.
 */
#include "AppcoreFixture.h"

#include "core/repositories/AppSettingsRepository.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QUuid>

using namespace app;
using namespace appcoretest;
using testsupport::runSync;

TEST(SettingNumbers, ParseAcceptsDecimalTextOnly) {
    // Outer spaces, a sign and an exponent are accepted. Otherwise the whole text has to be a
    // number: "10k" gives no value rather than 10, and "1,5" is not read as 1 or 1.5. Hexadecimal
    // and the names of non-finite values are refused too.
    struct Case {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"2500", 2500},     {" 10.7626 ", 10.7626}, {"1e4", 10000}, {"-3.5", -3.5}, {"+7", 7}, {".5", 0.5},
        {"", std::nullopt}, {"abc", std::nullopt}, {"10k", std::nullopt}, {"1,5", std::nullopt},
        {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"inf", std::nullopt}, {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(AppSettingsRepository::parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SettingNumbers, WrittenAsTheShortestTextWithPointZeroForWholeNumbers) {
    // 150 becomes "150.0", while 10.7626 keeps just the digits it needs. Large whole numbers are
    // written out in full at 1e20 and have switched to an exponent at 1e21, where no ".0" is
    // added.
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {200, "200.0"}, {150, "150.0"}, {10.7626, "10.7626"}, {106.6602, "106.6602"}, {0.1, "0.1"},
        {-45, "-45.0"}, {0, "0.0"},     {1e20, "100000000000000000000.0"},   {1e21, "1e+21"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppSettingsRepository::numberText(c.value), QString::fromLatin1(c.text));
        // However short the text is, reading it back must give exactly the same double.
        EXPECT_EQ(AppSettingsRepository::parseNumber(AppSettingsRepository::numberText(c.value)), c.value);
    }
}

class SettingsRepositoryTest : public AppcoreTest {
protected:
    AppSettingsRepository repo;
};

TEST_F(SettingsRepositoryTest, WithoutAStoreReadsGiveDefaultsAndWritesDoNothing) {
    // The preferences hold no store id, so the calls in this test must all finish without a
    // request, which the last check confirms.
    EXPECT_EQ(runSync(repo.get("shop_name")), std::nullopt);
    EXPECT_EQ(runSync(repo.getOrDefault("shop_name", "Velico")), "Velico");
    EXPECT_EQ(runSync(repo.getDouble("loyalty_rate", 10000)), 10000);
    EXPECT_EQ(runSync(repo.attendanceLat()), std::nullopt);
    EXPECT_EQ(runSync(repo.shopName()), "Velico");
    // This write is dropped without an error, unlike the attendance save below.
    runSync(repo.set("shop_name", "X"));
    // Saving the attendance point without a store is an error the dialog shows, never a silent success.
    try {
        runSync(repo.saveAttendanceConfig("Địa chỉ", 10.7626, 106.6602, 150));
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        ADD_FAILURE() << "saved without a store";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Chưa chọn quán"));
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(SettingsRepositoryTest, ReadsOneRowOfTheStoreAndKey) {
    fake->prefs["auth_store_id"] = "store-a";
    server.onRequest = [](const Recorded &) { return Reply::json(Json::array({{{"value", "Quán Mơ"}}})); };
    EXPECT_EQ(runSync(repo.shopName()), "Quán Mơ");
    ASSERT_EQ(server.requests.size(), 1);
    const Recorded &r = server.requests.first();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/rest/v1/app_settings");
    // The same key can exist for many stores, so it takes both filters to single out one row.
    EXPECT_TRUE(r.query.contains("store_id=eq.store-a"));
    EXPECT_TRUE(r.query.contains("key=eq.shop_name"));
    EXPECT_TRUE(r.query.contains("select=value"));
}

TEST_F(SettingsRepositoryTest, MissingNullAndEmptyValues) {
    fake->prefs["auth_store_id"] = "store-a";
    // The handler captures this by reference, so each assignment below changes what the next read
    // receives.
    Json answer = Json::array();
    server.onRequest = [&](const Recorded &) { return Reply::json(answer); };
    // The same empty array answers whatever path is asked, so neither a setting nor a store name
    // is found and the built-in name remains.
    EXPECT_EQ(runSync(repo.shopName()), "Velico");
    EXPECT_EQ(runSync(repo.attendanceRadius()), 200);
    // A row whose value is null counts as no value: the default where there is one, otherwise
    // nullopt.
    answer = Json::array({{{"value", nullptr}}});
    EXPECT_EQ(runSync(repo.billFooter()), "Cảm ơn quý khách!");
    EXPECT_EQ(runSync(repo.attendanceAddress()), std::nullopt);
    answer = Json::array({{{"value", ""}}});
    EXPECT_EQ(runSync(repo.getOrDefault("shop_name", "Velico")), "");  // an empty text is a value
    // Text that is not a number is treated like a missing one by the numeric settings: the loyalty
    // rate falls back to 10000, the longitude to nullopt.
    answer = Json::array({{{"value", "mười nghìn"}}});
    EXPECT_EQ(runSync(repo.loyaltyRate()), 10000);
    EXPECT_EQ(runSync(repo.attendanceLng()), std::nullopt);
    answer = Json::array({{{"value", "2500"}}});
    EXPECT_EQ(runSync(repo.loyaltyRate()), 2500);
}

TEST_F(SettingsRepositoryTest, TheShopNameIsTheStoresOwnNameUntilOneIsSet) {
    fake->prefs["auth_store_id"] = "store-a";
    Json setting = Json::array();
    // The outer spaces show that the store's name is trimmed before it is used.
    Json store = Json::array({{{"name", " Cà phê Góc "}}});
    server.onRequest = [&](const Recorded &r) {
        return Reply::json(r.path == QStringLiteral("/rest/v1/stores") ? store : setting);
    };
    EXPECT_EQ(runSync(repo.shopName()), QStringLiteral("Cà phê Góc")); // a new store: no "shop_name" yet
    // The reference points into the server's list, so it is used up before the next call can add a
    // request.
    const Recorded &read = server.requests.last();
    EXPECT_EQ(read.path, "/rest/v1/stores");
    EXPECT_TRUE(read.query.contains("id=eq.store-a"));
    // For the shop name a text of spaces counts as not set, and the store's own name is used
    // again.
    setting = Json::array({{{"value", "  "}}});
    EXPECT_EQ(runSync(repo.shopName()), QStringLiteral("Cà phê Góc"));
    setting = Json::array({{{"value", "Quán Mơ"}}});
    EXPECT_EQ(runSync(repo.shopName()), QStringLiteral("Quán Mơ"));
    // With neither a setting nor a store row, the last resort is the built-in name.
    setting = Json::array();
    store = Json::array();
    EXPECT_EQ(runSync(repo.shopName()), QStringLiteral("Velico"));
}

TEST_F(SettingsRepositoryTest, AFailedReadFailsInsteadOfAnsweringTheDefault) {
    fake->prefs["auth_store_id"] = "store-a";
    // A default here would hide the failure: 10000 would look just like a rate the store had
    // chosen.
    server.onRequest = [](const Recorded &) {
        return Reply::json({{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}}, 500);
    };
    EXPECT_THROW(runSync(repo.shopName()), platform::backend::BackendError);
    EXPECT_THROW(runSync(repo.getDouble("loyalty_rate", 10000)), platform::backend::BackendError);
}

TEST_F(SettingsRepositoryTest, TheAttendancePointIsOneUpsertOfFourRowsWithFreshIds) {
    fake->prefs["auth_store_id"] = "store-a";
    // The reply has no body, so the save must not depend on getting the rows back.
    server.onRequest = [](const Recorded &) { return Reply{201, ""}; };
    runSync(repo.saveAttendanceConfig(QStringLiteral("Tọa độ chuẩn của quán"), 10.7626, 106.6602, 150));
    ASSERT_EQ(server.requests.size(), 1);
    const Recorded &r = server.requests.first();
    EXPECT_EQ(r.method, "POST");
    // Together with merge-duplicates below, this makes PostgREST update the row that already has
    // this store and key, so a second save does not collide with the first. One request for the
    // four rows also means that the point is stored whole or not at all.
    EXPECT_TRUE(r.query.contains("on_conflict=store_id,key")) << r.query.toStdString();
    EXPECT_TRUE(r.header("Prefer").contains("resolution=merge-duplicates"));
    const Json rows = r.json();
    ASSERT_EQ(rows.size(), 4u);
    // The two arrays pair up by index and follow the order of the rows sent. Numbers travel as
    // text in the form numberText gives, so the radius 150 is "150.0".
    const char *keys[] = {"attendance_latitude", "attendance_longitude", "attendance_address", "attendance_radius"};
    const char *values[] = {"10.7626", "106.6602", "Tọa độ chuẩn của quán", "150.0"};
    QSet<QString> ids;
    for (int i = 0; i < 4; ++i) {
        const Json &row = rows[i];
        EXPECT_EQ(row["store_id"], "store-a");
        EXPECT_EQ(row["key"], keys[i]);
        EXPECT_EQ(row["value"], values[i]);
        const QUuid id(QString::fromStdString(row["id"].get<std::string>()));
        EXPECT_EQ(id.version(), QUuid::Random);
        ids.insert(id.toString());
    }
    // A set drops duplicates, so four entries mean that no two rows share an id.
    EXPECT_EQ(ids.size(), 4);
}

TEST_F(SettingsRepositoryTest, AFailedAttendanceWriteFails) {
    fake->prefs["auth_store_id"] = "store-a";
    server.onRequest = [](const Recorded &) { return Reply::json({{"code", "42501"}, {"message", "denied"}}, 403); };
    EXPECT_THROW(runSync(repo.saveAttendanceConfig("a", 1, 2, 3)), platform::backend::BackendError);
    // Exactly one request: a denied save is not tried again.
    EXPECT_EQ(server.requests.size(), 1);
}
