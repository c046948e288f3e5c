// Print servers on the real back end: two devices share the work through claims, a vanished server's job is
// retaken, another store's jobs are never printed, the poll covers a feed that is down, late lines, an order
// paid later, and a restart that reprints nothing.
#include "PrintServerWorld.h"

#include "platform/backend/BackendClient.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace printserver_test;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

// The tally is new for each test, but World is one object for the whole process, so the tests
// share its two stores and the rows that earlier tests inserted there.
class PrintServerLiveTest : public ::testing::Test {
protected:
    World &w = World::get();
    std::shared_ptr<Printed> printed = std::make_shared<Printed>();
};

} // namespace

TEST_F(PrintServerLiveTest, TwoServersPrintEveryJobOnceBetweenThem) {
    Device a(w.alice, w.s1, "device-a", printed, fastOptions());
    Device b(w.carol, w.s1, "device-b", printed, fastOptions());
    QStringList keys;
    for (int i = 0; i < 20; ++i) {
        keys << QStringLiteral("Two-%1").arg(i);
        insertTicket(w.s1, keys.last(), 2);
        keys << codeOf(insertOrder(w.s1, i % 2 ? "paid" : "completed"));
    }
    // The tally has one entry per key, so 40 entries mean that the 20 tickets and 20 orders have
    // each printed at least once. A second print raises a count without adding an entry, which is
    // why the test then settles and checks for exactly 1.
    ASSERT_TRUE(waitUntil([&] { return printed->times.size() == 40; }, 30000)) << printed->times.size();
    settle(1500);
    for (const QString &k : keys) EXPECT_EQ(printed->times.value(k), 1) << k.toStdString();
    EXPECT_GT(a.printer->jobs.size() + b.printer->jobs.size(), 0);
    // Receipts carry the order's own figures.
    const auto &jobs = a.printer->jobs.isEmpty() ? b.printer->jobs : a.printer->jobs;
    // insertOrder writes qty 1 and quantity 1.5 for the first line, so 1.5 here shows that the
    // receipt takes its amount from quantity.
    for (const auto &job : jobs)
        if (job.type == app::bill_printer::BillType::receipt) {
            EXPECT_EQ(job.subtotal, 200000);
            EXPECT_EQ(job.discount, 20000);
            EXPECT_EQ(job.items.value(0).qty, 1.5);
        }
}

// Both devices write to the same tally, so three tickets printed by two servers give a total of 6
// under only 3 keys. The wait therefore uses total() and not the number of entries.
TEST_F(PrintServerLiveTest, WithoutClaimsEachServerPrintsEveryJob) {
    auto options = fastOptions();
    options.useClaims = false;
    Device a(w.alice, w.s1, "device-a", printed, options);
    Device b(w.carol, w.s1, "device-b", printed, options);
    for (int i = 0; i < 3; ++i) insertTicket(w.s1, QStringLiteral("Bypass-%1").arg(i), 1);
    ASSERT_TRUE(waitUntil([&] { return printed->total() == 6; })) << printed->total();
    settle(1000);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(printed->times.value(QStringLiteral("Bypass-%1").arg(i)), 2);
}

TEST_F(PrintServerLiveTest, AJobOfAVanishedServerIsPrintedOnceItsLeaseRunsOut) {
    auto options = fastOptions();
    options.leaseSeconds = 2;
    Device a(w.alice, w.s1, "device-a", printed, options);
    // Another device claimed the job and vanished before printing it.
    const QString id = testsupport::newUuid();
    auto ghost = testsupport::memberClient(w.carol, w.s1);
    // The claim is made before the ticket row exists. Were the row inserted first, device-a could
    // claim and print it before the ghost got its turn.
    Json args = {{"p_store_id", w.s1.toStdString()},
                 {"p_kind", "ticket"},
                 {"p_job_id", id.toStdString()},
                 {"p_device_id", "ghost"}};
    const Json claimed = testsupport::runSync(ghost->rpc("claim_print_job", args).execute());
    ASSERT_EQ(claimed.value("status", ""), "claimed");
    insertTicket(w.s1, "Ghost", 1, id);
    // 1200 ms is several polls of 300 ms but less than the 2 second lease, so a count of 0 means
    // the job was held back and not merely unseen.
    settle(1200);
    EXPECT_EQ(printed->times.value("Ghost"), 0); // held by the ghost
    ASSERT_TRUE(waitUntil([&] { return printed->times.value("Ghost") == 1; }));
    settle(1000);
    EXPECT_EQ(printed->times.value("Ghost"), 1);
    // The job is done for every device now.
    const Json again = testsupport::runSync(ghost->rpc("claim_print_job", args).execute());
    // The same arguments returned "claimed" earlier, so the answer now comes from the job having
    // been printed and not from who is asking.
    EXPECT_EQ(again.value("status", ""), "printed");
}

TEST_F(PrintServerLiveTest, OtherStoresFeedDownAndLateLines) {
    Device a(w.carol, w.s1, "device-a", printed, fastOptions()); // carol works in both stores
    insertTicket(w.s2, "Store-B", 1);
    insertOrder(w.s2, "paid");
    settle(1500);
    // Carol is a member of both stores, so her membership alone would not hide these rows. The
    // zero shows that the server keeps to the store it was started for.
    EXPECT_EQ(printed->total(), 0);

    a.server->dropFeedsForTests();
    insertTicket(w.s1, "Polled", 2);
    ASSERT_TRUE(waitUntil([&] { return printed->times.value("Polled") == 1; }));

    // With 0 items insertTicket writes just the ticket row. The pause spans several polls that can
    // meet it empty, and the size check below would expose a slip printed before its three lines
    // arrived.
    const QString late = insertTicket(w.s1, "Late", 0);
    settle(1000);
    addTicketItems(w.s1, late, 3);
    ASSERT_TRUE(waitUntil([&] { return printed->times.value("Late") == 1; }));
    for (const auto &job : a.printer->jobs)
        if (job.tableLabel == QStringLiteral("Late")) {
            EXPECT_EQ(job.items.size(), 3);
        }
    settle(800);
    EXPECT_EQ(printed->times.value("Late"), 1);
}

TEST_F(PrintServerLiveTest, ARetryPrintsOnlyTheStationsThatFailed) {
    Device a(w.alice, w.s1, "device-a", printed, fastOptions());
    // The first print call reports bepNong as done and bepBar as failed and leaves the tally
    // alone. "Half" is thus counted on the second call, whose skip list must name the station that
    // already succeeded.
    a.printer->failures = 1;
    insertTicket(w.s1, "Half", 2);
    ASSERT_TRUE(waitUntil([&] { return printed->times.value("Half") == 1; }));
    ASSERT_EQ(a.printer->skipped.size(), 2);
    EXPECT_EQ(a.printer->skipped[0], QStringList());
    EXPECT_EQ(a.printer->skipped[1], QStringList({"bepNong"}));
}

TEST_F(PrintServerLiveTest, AnUnpaidOrderIsPrintedOnceItIsPaid) {
    Device a(w.alice, w.s1, "device-a", printed, fastOptions());
    const QString id = insertOrder(w.s1, "open");
    // Several polls pass while the order is open, so the later print must come from its change of
    // status and not from a delayed first look.
    settle(1500);
    EXPECT_EQ(printed->times.value(codeOf(id)), 0);
    testsupport::TestBackend::instance().exec(
        QStringLiteral("UPDATE public.orders SET status = 'paid' WHERE id = '%1'").arg(id));
    ASSERT_TRUE(waitUntil([&] { return printed->times.value(codeOf(id)) == 1; }));
    settle(800);
    EXPECT_EQ(printed->times.value(codeOf(id)), 1);
}

TEST_F(PrintServerLiveTest, ARestartReprintsNothingItPreloaded) {
    auto options = fastOptions();
    options.useClaims = false; // the preload alone keeps them from printing again
    Device a(w.alice, w.s1, "device-a", printed, options);
    insertTicket(w.s1, "Before-1", 1);
    insertOrder(w.s1, "paid");
    ASSERT_TRUE(waitUntil([&] { return printed->total() == 2; }));
    settle(300);
    // The server is started again without a stop, and with claims off a repeated print would not
    // be held back by the back end: the total would rise above 2.
    testsupport::runSync(a.server->start(w.s1)); // any switch restarts the print server
    EXPECT_EQ(a.server->channelCount(), 2);
    settle(1500);
    EXPECT_EQ(printed->total(), 2);
    // A start superseded while it prepares leaves one pair of feeds and one timer.
    a.server->start(w.s1);
    // The start above is not awaited, so this one can begin before it has finished. If both kept
    // their feeds, the count would be 4 and not 2.
    testsupport::runSync(a.server->start(w.s1));
    settle(300);
    EXPECT_EQ(a.server->channelCount(), 2);
    a.server->stop();
    EXPECT_FALSE(a.server->isRunning());
    EXPECT_EQ(a.server->channelCount(), 0);
}
