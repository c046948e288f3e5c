/*
 * Checks what is read about the store and the device from the preferences, and how the device id
 * is settled. A stored id is used as it is; a missing or empty one is replaced by a random UUID
 * and saved. Either way the id must also reach AppLogger::deviceId, which the log lines and rows
 * take it from.
 */
#include "AppcoreFixture.h"

#include "core/services/StoreAuthService.h"
#include "modules/bill_printer/PrinterSettingsKey.h"

#include <QUuid>

using namespace app;
using namespace appcoretest;
using testsupport::runSync;

TEST_F(AppcoreTest, StoreInfoPrefersTheAuthKeysAndFallsBackOnlyWhenMissing) {
    // Three situations at once: the id and the code have only the older key, the role has both
    // keys and the newer one wins, and the name has a newer key that is empty.
    fake->prefs = {{"store_id", "legacy-s"}, {"store_code", "legacy-c"}, {"store_name", "legacy-n"},
                   {"device_role", "legacy-r"}, {"auth_store_name", ""}, {"auth_role", "waiter"}};
    const StoreInfo info = runSync(StoreAuthService::getStoreInfo());
    EXPECT_EQ(info.value("store_id"), QStringLiteral("legacy-s"));
    EXPECT_EQ(info.value("store_code"), QStringLiteral("legacy-c"));
    EXPECT_EQ(info.value("store_name"), QString(""));  // an empty text is not missing
    EXPECT_EQ(info.value("device_role"), QStringLiteral("waiter"));
    EXPECT_EQ(info.value("device_id"), std::nullopt);
    EXPECT_EQ(info.value("other"), std::nullopt);
}

TEST_F(AppcoreTest, TheStoredDeviceIdIsUsedAndReachesTheLogger) {
    fake->prefs["device_id"] = "dev-stored";
    EXPECT_EQ(runSync(bill_printer::getSettingsKey()), "vl_station_printers_global");
    EXPECT_EQ(AppLogger::deviceId, QStringLiteral("dev-stored"));
    // An id that was found is not written again.
    EXPECT_EQ(fake->count("setString"), 0);
}

TEST_F(AppcoreTest, AMissingOrEmptyDeviceIdBecomesANewSavedUuid) {
    // The null value stands for a key that is absent; it is never stored.
    for (const Json &stored : {Json(), Json("")}) {
        // Each round starts over, so that the second does not find the id saved by the first.
        testsupport::FakePlugins::install();
        platform::Prefs::resetForTests();
        if (!stored.is_null()) fake->prefs["device_id"] = stored;
        AppLogger::deviceId.reset();

        const QString id = runSync(bill_printer::settleDeviceId());
        EXPECT_EQ(QUuid(id).version(), QUuid::Random);
        EXPECT_EQ(fake->prefs["device_id"], id.toStdString());
        EXPECT_EQ(AppLogger::deviceId, id);
        EXPECT_EQ(runSync(bill_printer::settleDeviceId()), id);  // kept from then on
    }
}

TEST_F(AppcoreTest, ADeviceIdThatCannotBeSavedStillServesTheRun) {
    // The write fails, yet the caller and the logger must still get the same id.
    fake->prefsWriteFails = true;
    const QString id = runSync(bill_printer::settleDeviceId());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(AppLogger::deviceId, id);
}
