// A store's print server whose station printers are one real system queue (CUPS, cups-pdf) that refuses jobs: a
// kitchen round (hot kitchen, bar and its cup label) and a paid order reach it; the device running it reads which
// job, station and printer did not print and the printing system's reason, neither claim counts as printed, and the
// server tries again until the queue takes the jobs, each printed once.
#include "PrintServerWorld.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "plugins/PrintingPlugin.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/CupsQueue.h"
#include "support/MemberClient.h"

#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

#include <QPrinter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using namespace printserver_test;
using testsupport::CupsQueue;
using testsupport::runSync;
using testsupport::waitUntil;

namespace cupsserver {

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

// The station printers, counting the attempts at each job.
class CountingPrinter : public PrintJobPrinter {
public:
    QCoro::Task<PrintOutcome> print(BillData job, StationPrintersState state, PrintOptions options) override {
        ++attempts[job.code];
        co_return co_await m_stations->print(std::move(job), std::move(state), std::move(options));
    }
    QHash<QString, int> attempts;

private:
    std::shared_ptr<PrintJobPrinter> m_stations = stationPrintJobPrinter();
};

QString queueClaimOf(const QString &job) {
    return db().scalar(QStringLiteral("SELECT (printed_at IS NOT NULL)::text FROM public.print_server_claims"
                                      " WHERE job_id = $1"),
                       {job});
}

} // namespace cupsserver

TEST(CupsPrintServer, ARefusingQueueIsSaidWithItsReasonAndTheJobsAreRetriedUntilPrintedOnce) {
    CupsQueue &queue = CupsQueue::get();
    if (!queue.problem.isEmpty()) GTEST_SKIP() << "CUPS cannot run: " << queue.problem.toStdString();
    World &w = World::get();
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(), .token = w.carolToken}};
    QStringList dialogs; // the print server never opens the print dialog
    engine::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(velico::channels::kPrinting.key),
        std::make_unique<hostplugins::PrintingPlugin>(hostplugins::FileDialogs::system(),
                                                      [&dialogs](QPrinter *p) -> QCoro::Task<bool> {
                                                          dialogs << p->docName();
                                                          co_return false;
                                                      }));
    queue.reset();
    queue.refuse();

    const QString store = testsupport::newStoreOf(w.alice, w.carol, QStringLiteral("Quán Máy In Hệ Thống"));
    StationPrintersState state = StationPrintersState::initial();
    state.cashier = state.bepNong = state.bepBar = state.barLabel = PrinterConfig{queue.name, "system", true};
    state.autoOpenDrawer = false;
    state.autoPrintServer = true;
    auto till = testsupport::memberClient(w.alice, store);
    auto printer = std::make_shared<cupsserver::CountingPrinter>();
    auto server = std::make_shared<PrintServer>(
        till.get(), QStringLiteral("till"), printer, [state] { return state; }, fastOptions());
    QStringList notices;
    server->setFailureNotice([&notices](QString text) { notices << text; });
    runSync(server->start(store));
    ASSERT_TRUE(waitUntil([&] { return server->isRunning() && server->channelCount() == 2; }));

    // A round of this run only (its code names the jobs in the queue) and a paid order.
    const QString round = QString::number(QDateTime::currentSecsSinceEpoch() % 1000000000);
    const QString ticket = testsupport::newUuid();
    cupsserver::db().exec(
        QStringLiteral("INSERT INTO public.kitchen_tickets (id, store_id, table_label, round, status, note)"
                       " VALUES ('%1', '%2', 'Bàn 3', %3, 'cho', 'Lan');"
                       " INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, product_name, quantity,"
                       " station_code) VALUES ('%2', '%1', 'Phở bò', 1, 'bep_nong'),"
                       " ('%2', '%1', 'Trà đào', 1, 'bar')")
            .arg(ticket, store, round));
    const QString order = insertOrder(store, QStringLiteral("completed"));
    const QString code = QStringLiteral("Bep-") + round;

    const QString reason = QStringLiteral("Máy in \"%1\" không nhận lệnh in: Destination \"%1\" is not accepting"
                                          " jobs. (server-error-not-accepting-jobs)")
                               .arg(queue.name);
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; })) << notices.join(" | ").toStdString();
    notices.sort(); // "Lỗi in hoá đơn …" before "Lỗi in phiếu bếp …"
    EXPECT_EQ(notices[0], QStringLiteral("Lỗi in hoá đơn ") + codeOf(order) + QStringLiteral(": Thu Ngân: ") + reason);
    EXPECT_EQ(notices[1], QStringLiteral("Lỗi in phiếu bếp ") + code + QStringLiteral(" (Bàn 3): Bếp Nóng: ") + reason +
                              QStringLiteral("; Bếp Bar: ") + reason + QStringLiteral("; Nhãn Dán Ly: ") + reason);
    EXPECT_EQ(cupsserver::queueClaimOf(ticket), QStringLiteral("false"));
    EXPECT_EQ(cupsserver::queueClaimOf(order), QStringLiteral("false"));

    // Tried again while the queue refuses; said once.
    ASSERT_TRUE(waitUntil([&] { return printer->attempts[code] >= 2 && printer->attempts[codeOf(order)] >= 2; }));
    EXPECT_EQ(cupsserver::queueClaimOf(ticket), QStringLiteral("false"));
    EXPECT_EQ(cupsserver::queueClaimOf(order), QStringLiteral("false"));
    EXPECT_TRUE(queue.jobs(code).isEmpty());
    EXPECT_TRUE(queue.jobs(codeOf(order)).isEmpty());

    // The queue takes jobs again: the next try prints each job once, and the claims count as printed.
    queue.reset();
    ASSERT_TRUE(waitUntil(
        [&] { return cupsserver::queueClaimOf(ticket) == "true" && cupsserver::queueClaimOf(order) == "true"; }));
    const QStringList jobs{"hoa_don_" + codeOf(order), "phieu_bep_nong_" + code, "phieu_bep_bar_" + code,
                           "tem_bar_" + code + "_0"};
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::all_of(jobs, [&](const QString &job) { return queue.count(job, &CupsQueue::Job::done); });
    }));
    for (const QString &job : jobs) {
        SCOPED_TRACE(job.toStdString());
        EXPECT_EQ(queue.jobs(job).size(), 1);
        for (const QString &file : CupsQueue::printed(job)) QFile::remove(CupsQueue::outputDir() + '/' + file);
    }
    EXPECT_EQ(notices.size(), 2);
    EXPECT_TRUE(dialogs.isEmpty());
    server->stop();
}
