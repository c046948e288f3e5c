// A table's kitchen round printed from the sending device: on the station printers when automatic kitchen printing
// is on, and not at all in print-server mode (a print server prints the ticket instead).
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/models/PrinterConfig.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LoopbackPrinter.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;

namespace {

app::ban::KitchenRoundPrint round3() {
    app::ban::KitchenRoundPrint r;
    r.round = 3;
    r.code = QStringLiteral("Bep-3");
    r.tableLabel = QStringLiteral("Bàn 9");
    r.time = QDateTime::currentDateTime();
    r.staffName = QStringLiteral("Minh");
    r.lines = {{QStringLiteral("Lẩu thái"), 1, QStringLiteral("ít cay"), QStringLiteral("bep_nong")},
               {QStringLiteral("Bia"), 2, std::nullopt, QString()}};
    return r;
}

} // namespace

TEST(KitchenRoundPrint, TheInstalledPrinterUsesTheStationsUnlessAPrintServerPrints) {
    testsupport::LoopbackPrinter kitchen(QStringLiteral("127.31.2.1"));
    ASSERT_TRUE(kitchen.server.isListening()) << "loopback address unavailable";
    StationPrinterDispatcher::thermal().port = kitchen.port();
    for (const bool printServer : {false, true}) {
        testsupport::AppEnvironment env; // this device's copy of the configuration, no store
        StationPrintersState s = StationPrintersState::initial();
        s.bepNong = PrinterConfig{QStringLiteral("127.31.2.1"), QStringLiteral("network"), true};
        s.autoPrintServer = printServer;
        env.fake().prefs["vl_station_printers_global"] = s.toJsonText().toStdString();
        runSync(app::ban::KitchenRoundPrinter::instance()->print(round3()));
        if (printServer) {
            testsupport::settle(300);
            EXPECT_TRUE(kitchen.received.isEmpty());
        } else {
            ASSERT_TRUE(kitchen.closed(1));
            const QByteArray bytes = kitchen.received[0];
            EXPECT_TRUE(bytes.contains("Ban 9  Dot 3\n"));
            EXPECT_TRUE(bytes.contains("1x Lau thai\n") && bytes.contains("   + it cay\n")); // a plain note line
            EXPECT_TRUE(bytes.contains("2x Bia\n")); // a line without a station goes to the hot kitchen
            kitchen.received.clear();
            kitchen.open.clear();
        }
    }
}
