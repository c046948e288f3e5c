// The cash book's choice cells and rows, without a back end: the period moves at local midnight, the type filter
// reads nothing again while a fund change does, and how a row is read.
#include "core/models/RowReader.h"
#include "LocalTime.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "core/providers/SessionProvider.h"

#include <gtest/gtest.h>

using namespace app;
using testsupport::waitUntil;

namespace {
} // namespace

// The clock handed over reads `now` by reference, so assigning `now` moves the day for the code
// under test. No notifier call follows the first jump: the period has to change without one.
TEST(FinanceCells, TheSelectedPeriodMovesToTheNewDayAtMidnight) {
    testsupport::AppEnvironment env;
    // 150 ms short of midnight, so the day's end is close by this clock when the period is first
    // read.
    QDateTime now = local(2026, 12, 31, 23, 59, 59, 850);
    setFinanceClockForTests([&now] { return now; });
    auto &c = env.container();
    const DateRange before = c.read(periodProvider);
    EXPECT_EQ(before.from, localMidnightUtc(QDate(2026, 12, 31)));
    now = local(2027, 1, 1, 0, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return c.read(periodProvider).from != before.from; }));
    const DateRange after = c.read(periodProvider);
    EXPECT_EQ(after.from, localMidnightUtc(QDate(2027, 1, 1)));
    // `to` is the midnight that closes the last day, so the single day of 1 January runs up to 2
    // January 00:00.
    EXPECT_EQ(after.to, localMidnightUtc(QDate(2027, 1, 2)));
    EXPECT_EQ(after.label, QStringLiteral("Hôm nay"));

    // A chosen week keeps its Monday and takes the new day as its end.
    now = local(2027, 1, 1, 23, 59, 59, 900);
    // 1 January 2027 is a Friday, so its week starts on Monday 28 December 2026. Past the next
    // midnight `from` must stay there while `to` goes on to 3 January 00:00.
    c.notifier(periodProvider).setThisWeek();
    now = local(2027, 1, 2, 0, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return c.read(periodProvider).to == localMidnightUtc(QDate(2027, 1, 3)); }));
    EXPECT_EQ(c.read(periodProvider).from, localMidnightUtc(QDate(2026, 12, 28)));
    EXPECT_EQ(c.read(periodProvider).label, QStringLiteral("Tuần này"));
    // The clock's lambda refers to the local `now`, which ends with this test, so it must not stay
    // installed beyond it.
    setFinanceClockForTests(nullptr);
}

TEST(FinanceCells, TheTypeFilterReadsNothingAgainWhileAFundOrStoreChangeDoes) {
    testsupport::HttpRecorder server;
    server.onRequest = [](const testsupport::Recorded &) { return testsupport::Reply{}; };
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url())}};
    auto &c = env.container();
    SessionData session;
    session.userId = QStringLiteral("u1");
    session.storeId = QStringLiteral("s1");
    c.notifier(sessionProvider).setSession(session);
    // Counts the reads of one store's records that have a lower bound on `recorded_at`; other
    // requests, and record reads without that bound, are left out.
    const auto reads = [&server](const char *store) {
        int n = 0;
        for (const testsupport::Recorded &r : server.requests)
            n += r.path.endsWith(QStringLiteral("/finance_records")) &&
                 r.query.contains(QStringLiteral("store_id=eq.") + QLatin1String(store)) &&
                 r.query.contains(QStringLiteral("recorded_at=gte."));
        return n;
    };
    // The callback is empty because only the listening matters: `sub` has to live to the end of
    // the test so that the changes below meet a provider in use.
    platform::Subscription sub = c.listen(filteredRecordsProvider, [](const auto &) {});
    // The first read, then one more after the robust stream's own first read.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(financeRecordsProvider) && reads("s1") >= 2; }));
    // Taken once the first reads are in, as the mark that later requests are measured from.
    const int settled = int(server.requests.size());
    const int periodReads = reads("s1");

    c.notifier(financeFilterProvider).showIncome();
    c.notifier(financeFilterProvider).showAll();
    // A read that must not happen gives nothing to wait for, so a stray one gets 100 ms to reach
    // the server before the count is compared.
    testsupport::settle(100);
    EXPECT_EQ(server.requests.size(), settled);

    c.notifier(selectedFundProvider).setCash();
    ASSERT_TRUE(waitUntil([&] { return reads("s1") > periodReads; }));
    // The search starts at `settled`, so a request sent before the fund was chosen can't satisfy
    // it.
    EXPECT_TRUE(
        std::any_of(server.requests.begin() + settled, server.requests.end(), [](const testsupport::Recorded &r) {
            return r.query.contains(QStringLiteral("fund_type=eq.cash"));
        }));

    session.storeId = QStringLiteral("s2");
    c.notifier(sessionProvider).setSession(session);
    ASSERT_TRUE(waitUntil([&] { return reads("s2") >= 1; }));
    // The store stands both in the query and in a header; a request that filters on s2 while still
    // carrying s1's header would fail here.
    for (const testsupport::Recorded &r : server.requests)
        if (r.query.contains(QStringLiteral("store_id=eq.s2"))) {
            EXPECT_EQ(r.header("x-store-id"), "s2") << r.query.toStdString();
        }
    EXPECT_EQ(fundFilter(QStringLiteral("all")), std::nullopt);
}

TEST(FinanceRows, RecordsAreReadByColumn) {
    // Differs from the row's own 01:02:03.456, so a fallback to the reading time can't pass for
    // the parsed one.
    const QDateTime readAt = QDateTime::fromString(QStringLiteral("2026-12-14T03:00:00Z"), Qt::ISODate);
    const FinanceRecordModel r = FinanceRecordModel::fromMap(
        Json::parse(R"({"id":"a","type":"income","amount":12,"recorded_at":"2026-12-14T01:02:03.456+00:00",
                        "category_id":null,"fund_type":"cash"})"),
        readAt);
    EXPECT_EQ(r.recordedAt, QDateTime::fromString(QStringLiteral("2026-12-14T01:02:03.456Z"), Qt::ISODateWithMs));
    EXPECT_FALSE(r.isAuto);
    EXPECT_FALSE(r.description);
    // A missing time and an unreadable one both fall back to `readAt` rather than throw.
    for (const char *missing : {R"({"id":"a","type":"expense","amount":1})",
                                R"({"id":"a","type":"expense","amount":1,"recorded_at":"hôm qua"})"})
        EXPECT_EQ(FinanceRecordModel::fromMap(Json::parse(missing), readAt).recordedAt, readAt) << missing;
    // Unlike the time, these are refused: a numeric id, no amount, an amount given as text, and a
    // numeric fund type.
    for (const char *bad :
         {R"({"id":1,"type":"income","amount":1})", R"({"id":"a","type":"income"})",
          R"({"id":"a","type":"income","amount":"12"})", R"({"id":"a","type":"income","amount":1,"fund_type":3})"})
        EXPECT_THROW(FinanceRecordModel::fromMap(Json::parse(bad)), RowFormatError) << bad;
}
