// A store's print server whose kitchen and cashier printers refuse the connection (a loopback address where nothing
// listens): the counter's takeaway round, sent from another device, and a paid order reach it; the device running it
// says which job, station and printer did not print, and neither job counts as printed, while the round stays
// written once.
#include "PrintServerWorld.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/pos/kitchen/TakeawaySend.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LoopbackPrinter.h"
#include "support/MemberClient.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using namespace printserver_test;
using testsupport::runSync;
using testsupport::waitUntil;

namespace printfailure {

testsupport::TestBackend &failDb() { return testsupport::TestBackend::instance(); }

class RefusedPrinters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(elsewhere.server.isListening()) << "loopback address unavailable";
        store = testsupport::newStoreOf(w.alice, w.carol, QStringLiteral("Quán Máy Từ Chối"));
        StationPrinterDispatcher::thermal().port = elsewhere.port();
    }
    void TearDown() override { StationPrinterDispatcher::thermal().port = 9100; }

    // " (127.61.4.9:<port>)": where the refusal came from.
    QString refused() const { return QStringLiteral(" (127.61.4.9:%1)").arg(elsewhere.port()); }
    QString claimOf(const QString &job) {
        return failDb().scalar(QStringLiteral("SELECT (printed_at IS NOT NULL)::text FROM public.print_server_claims"
                                              " WHERE job_id = $1"),
                               {job});
    }

    World &w = World::get();
    // This process is the cashier's counter.
    testsupport::AppEnvironment counter{{.backend = testsupport::Backend::live(), .token = w.carolToken}};
    QString store;
    testsupport::LoopbackPrinter elsewhere{QStringLiteral("127.61.4.1")}; // only its port: nothing listens at .9
};

} // namespace printfailure

using namespace printfailure;

TEST_F(RefusedPrinters, TheDeviceRunningThePrintServerIsToldAndNoJobCountsAsPrinted) {
    // The print server on the owner's till, with the kitchen's and the cashier's printers off the network.
    StationPrintersState state = StationPrintersState::initial();
    state.cashier = {QStringLiteral("127.61.4.9"), QStringLiteral("network"), true};
    state.bepNong = {QStringLiteral("127.61.4.9"), QStringLiteral("network"), true};
    state.autoOpenDrawer = false;
    state.autoPrintServer = true;
    auto till = testsupport::memberClient(w.alice, store);
    auto server = std::make_shared<PrintServer>(
        till.get(), QStringLiteral("till"), stationPrintJobPrinter(), [state] { return state; }, fastOptions());
    QStringList notices;
    server->setFailureNotice([&notices](QString text) { notices << text; });
    runSync(server->start(store));
    ASSERT_TRUE(waitUntil([&] { return server->isRunning() && server->channelCount() == 2; }));

    // The cashier's counter sends a takeaway round; an order is paid.
    app::pos::TakeawayRequest round{store, testsupport::newUuid(), testsupport::newUuid(), {}, {}, {}};
    for (const char *dish : {"Phở bò", "Bún chả"}) {
        app::CartLine line;
        line.lineId = testsupport::newUuid();
        line.productName = QString::fromUtf8(dish);
        line.quantity = 1;
        round.lines << line;
    }
    runSync(app::pos::sendTakeawayToKitchen(round));
    const QString order = insertOrder(store, QStringLiteral("completed"));

    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; })) << notices.join(" | ").toStdString();
    notices.sort(); // "Lỗi in hoá đơn …" before "Lỗi in phiếu bếp …"
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Lỗi in hoá đơn ") + codeOf(order) +
                                      QStringLiteral(": Thu Ngân: Không kết nối được: ")))
        << notices[0].toStdString();
    EXPECT_TRUE(notices[0].endsWith(refused())) << notices[0].toStdString();
    EXPECT_TRUE(
        notices[1].startsWith(QStringLiteral("Lỗi in phiếu bếp Bep-1 (Mang di): Bếp Nóng: Không kết nối được: ")))
        << notices[1].toStdString();
    EXPECT_TRUE(notices[1].endsWith(refused())) << notices[1].toStdString();

    EXPECT_EQ(claimOf(round.ticketId), QStringLiteral("false"));
    EXPECT_EQ(claimOf(order), QStringLiteral("false"));
    EXPECT_EQ(failDb().scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_tickets WHERE session_id = $1"),
                              {round.sessionId}),
              QStringLiteral("1"));
    EXPECT_EQ(failDb().scalar(QStringLiteral("SELECT count(*) FROM public.kitchen_ticket_items WHERE ticket_id = $1"),
                              {round.ticketId}),
              QStringLiteral("2"));
    EXPECT_TRUE(elsewhere.received.isEmpty());
    server->stop();
}
