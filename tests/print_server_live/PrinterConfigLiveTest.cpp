// The printer configuration cell on the real back end: each store its own (defaults without a row), a change
// from another device by the feed, a bad address refused, and sign-out stopping the print server.
#include "PrintServerWorld.h"

#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "core/providers/SessionProvider.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/EnterStore.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using namespace printserver_test;
using testsupport::runSync;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

// Tests here play two sides: the notifier under test reaches the back end through env, signed in
// as Carol, while be changes the table directly, so a row written through be looks to the notifier
// like another device's save.
class PrinterConfigLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key alone is matched, so the rows of all stores go; one left by an earlier test
        // would break the check that a store without a row gets the defaults.
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE key = 'vl_station_printers_global'"));
        PrinterSettingsNotifier::serverOptions() = fastOptions();
    }
    void enter(const QString &store) {
        testsupport::enterStore(env.container(), {w.carol, QStringLiteral("Carol")}, store);
    }
    PrinterSettingsNotifier &printers() { return env.container().notifier(printerSettingsProvider); }
    StationPrintersState loaded() {
        // Entering a store does not wait for its configuration, so a read before isLoaded could
        // see something other than the store's row.
        EXPECT_TRUE(waitUntil([&] { return printers().isLoaded(); }));
        return env.container().read(printerSettingsProvider);
    }
    void writeRow(const QString &store, const StationPrintersState &s) {
        // The upsert lets the same helper create the row before a store is entered and change it
        // later, when the feed is being tested.
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1,"
                                 " 'vl_station_printers_global', $2) ON CONFLICT (store_id, key) DO UPDATE SET"
                                 " value = excluded.value RETURNING id"),
                  {store, s.toJsonText()});
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    World &w = World::get();
    // Declared after w, whose token it takes: members are initialised in the order they are
    // declared.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(), .token = w.carolToken}};
};

StationPrintersState withHotKitchen(const QString &ip) {
    StationPrintersState s = StationPrintersState::initial();
    s.bepNong = PrinterConfig{ip, QStringLiteral("network"), true};
    return s;
}

} // namespace

TEST_F(PrinterConfigLiveTest, EachStoreHasItsOwnConfigurationAndFollowsOtherDevices) {
    writeRow(w.s1, withHotKitchen("10.0.0.5"));
    enter(w.s1);
    EXPECT_EQ(loaded(), withHotKitchen("10.0.0.5"));

    enter(w.s2); // no row: the defaults, never store A's printers
    EXPECT_EQ(loaded(), StationPrintersState::initial());

    enter(w.s1);
    EXPECT_EQ(loaded(), withHotKitchen("10.0.0.5"));
    // A row written before the feed is listening might go unnoticed, hence the pause before the
    // write.
    settle(800);                                // the settings feed is live
    writeRow(w.s1, withHotKitchen("10.0.0.6")); // saved on another device
    EXPECT_TRUE(waitUntil([&] { return env.container().read(printerSettingsProvider) == withHotKitchen("10.0.0.6"); }));

    const SaveOutcome saved = runSync(printers().saveConfig("bepBar", PrinterConfig{"10.0.0.7", "network", true}));
    EXPECT_TRUE(saved.storeWritten);
    EXPECT_EQ(
        StationPrintersState::fromJsonText(
            be->scalar(
                "SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'vl_station_printers_global'",
                {w.s1}))
            .bepBar.name,
        "10.0.0.7");

    try {
        runSync(printers().saveConfig("bepBar", PrinterConfig{"máy in bếp", "network", true}));
        ADD_FAILURE() << "a bad address was saved";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Địa chỉ IP máy in không hợp lệ: máy in bếp"));
    }
    EXPECT_EQ(env.container().read(printerSettingsProvider).bepBar.name, "10.0.0.7");
}

TEST_F(PrinterConfigLiveTest, SignOutStopsThePrintServerAndTheFeed) {
    StationPrintersState on = StationPrintersState::initial();
    on.autoPrintServer = true;
    writeRow(w.s1, on);
    enter(w.s1);
    loaded();
    ASSERT_TRUE(waitUntil([&] { return printers().printServer() && printers().printServer()->isRunning(); }));
    // The shared pointer keeps the server object alive through the sign-out, so it can still be
    // asked whether it runs.
    const auto server = printers().printServer();

    testsupport::LogCapture log;
    env.container().notifier(app::sessionProvider).clear();
    // Checked straight after clear() with no wait, so the stop has to be complete by the time
    // clear() returns.
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->channelCount(), 0);
    EXPECT_EQ(log.count("Da don dep cac listener in an do dang xuat."), 1);
    insertTicket(w.s1, "After sign-out", 1);
    writeRow(w.s1, withHotKitchen("10.0.0.9")); // no feed restarts it
    settle(1500);
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(log.count("[Process Ticket]"), 0);
    EXPECT_EQ(log.count("[WS Ticket]"), 0);
}
