// A kitchen ticket a print server could not finish (the bar printer was off, then that device went away) is not
// history for the next print server: its missing station prints once, the station that printed does not print
// again, and a ticket whose stations are all done stays as it is. The failure shows on the device that had it.
#include "PrintServerWorld.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"
#include "support/MemberClient.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using namespace printserver_test;
using testsupport::runSync;
using testsupport::waitUntil;

namespace unfinishedjobs {

testsupport::TestBackend &jobsDb() { return testsupport::TestBackend::instance(); }

// A waiting ticket with one hot dish and, when `drink` is given, one drink.
QString ticketOf(const QString &store, const QString &label, const QString &dish, const QString &drink = {}) {
    const QString id = insertTicket(store, label, 0);
    QString values = QStringLiteral("('%1', '%2', '%3', 1, 'bep_nong')").arg(store, id, dish);
    if (!drink.isEmpty()) values += QStringLiteral(", ('%1', '%2', '%3', 1, 'bep_bar')").arg(store, id, drink);
    jobsDb().exec(QStringLiteral("INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity,"
                             " station_code) VALUES ") + values);
    return id;
}

QString claimOf(const QString &ticket) {
    return jobsDb().scalar(QStringLiteral("SELECT coalesce(array_to_string(stations_done, ','), '') || '/' ||"
                                      " (printed_at IS NOT NULL) || '/' || (claimed_at IS NOT NULL)"
                                      " FROM public.print_server_claims WHERE job_id = $1"),
                       {ticket});
}

class UnfinishedJobs : public ::testing::Test {
protected:
    void SetUp() override {
        store = testsupport::newStoreOf(w.alice, w.carol, QStringLiteral("Quán Máy Tắt"));
        StationPrinterDispatcher::thermal().port = kitchen.port();
        state = StationPrintersState::initial();
        state.bepNong = {QStringLiteral("127.61.2.1"), QStringLiteral("network"), true};
        state.bepBar = {QStringLiteral("127.61.2.2"), QStringLiteral("network"), true};
        state.autoPrintServer = true;
    }
    void TearDown() override { StationPrinterDispatcher::thermal().port = 9100; }

    // A device in print-server mode with the real station printers.
    std::shared_ptr<PrintServer> serverOf(std::unique_ptr<platform::backend::BackendClient> &client,
                                          const QString &device, PrintServer::Options options) {
        client = testsupport::memberClient(w.alice, store);
        const StationPrintersState config = state;
        auto server = std::make_shared<PrintServer>(client.get(), device, stationPrintJobPrinter(),
                                                    [config] { return config; }, options);
        runSync(server->start(store));
        EXPECT_TRUE(waitUntil([&] { return server->isRunning() && server->channelCount() == 2; }));
        return server;
    }

    World &w = World::get();
    QString store;
    StationPrintersState state;
    testsupport::LoopbackPrinter kitchen{QStringLiteral("127.61.2.1")};
};

} // namespace unfinishedjobs

using namespace unfinishedjobs;

TEST_F(UnfinishedJobs, TheNextPrintServerPrintsOnlyTheMissingStation) {
    // Device 1 prints; its bar printer is off, and it would try again only much later.
    PrintServer::Options slow = fastOptions();
    slow.retryStartMs = slow.retryMaxMs = 600000;
    std::unique_ptr<platform::backend::BackendClient> client1;
    std::shared_ptr<PrintServer> first = serverOf(client1, QStringLiteral("device-1"), slow);
    QStringList notices;
    first->setFailureNotice([&notices](QString text) { notices << text; });

    const QString half = ticketOf(store, QStringLiteral("Ban 3"), QStringLiteral("Pho bo"), QStringLiteral("Tra da"));
    ASSERT_TRUE(waitUntil([&] { return claimOf(half) == QStringLiteral("bepNong/false/false"); }))
        << claimOf(half).toStdString();
    ASSERT_TRUE(kitchen.closed(1));
    EXPECT_TRUE(kitchen.received[0].contains("Pho bo"));
    // The device running the print server says so, once.
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Lỗi in phiếu bếp Bep-1 (Ban 3): Bếp Bar: "))) << notices[0].toStdString();

    const QString whole = ticketOf(store, QStringLiteral("Ban 4"), QStringLiteral("Com ga"));
    ASSERT_TRUE(waitUntil([&] { return claimOf(whole) == QStringLiteral("bepNong/true/true"); }));
    ASSERT_TRUE(kitchen.closed(2));
    EXPECT_EQ(notices.size(), 1);

    // The device quits; the bar printer comes back; long after, another device starts its print server.
    first->stop();
    first.reset();
    testsupport::LoopbackPrinter bar{QStringLiteral("127.61.2.2"), kitchen.port()};
    ASSERT_TRUE(bar.server.isListening());
    jobsDb().exec(QStringLiteral("UPDATE public.kitchen_tickets SET sent_at = now() - interval '1 hour'"
                             " WHERE id = '%1'").arg(half));
    testsupport::LogCapture log;
    std::unique_ptr<platform::backend::BackendClient> client2;
    std::shared_ptr<PrintServer> second = serverOf(client2, QStringLiteral("device-2"), fastOptions());
    EXPECT_EQ(log.count(QStringLiteral("[PrintServer] Lenh in chua xong: 1")), 1);

    ASSERT_TRUE(waitUntil([&] { return claimOf(half) == QStringLiteral("bepBar,bepNong/true/true"); }))
        << claimOf(half).toStdString();
    ASSERT_TRUE(bar.closed(1));
    EXPECT_TRUE(bar.received[0].contains("Tra da"));

    // Nothing else: a later ticket prints, and neither kitchen ticket before it printed again.
    ticketOf(store, QStringLiteral("Ban 5"), QStringLiteral("Bun cha"));
    ASSERT_TRUE(kitchen.closed(3));
    EXPECT_EQ(kitchen.received.size(), 3);
    EXPECT_TRUE(kitchen.received[2].contains("Bun cha"));
    EXPECT_EQ(bar.received.size(), 1);
    EXPECT_EQ(claimOf(whole), QStringLiteral("bepNong/true/true"));
}
