// The report reads against the real back end: local period bounds sent as instants, stock groups, removed members,
// other stores and non-members.
#include "ReportsLiveFixture.h"
#include "platform/errors/AppError.h"

using namespace app;
using namespace reportslive;
using testsupport::runSync;

// With a local zone of UTC+7 the rows still carry a February date in UTC, so bounds taken from UTC
// dates would count them in the wrong month. In a zone that is not ahead of UTC the test cannot
// tell the two apart.
TEST_F(ReportsLive, RowsAtHalfPastMidnightOnTheFirstFallInThatDayAndMonth) {
    const QDateTime at = local(2025, 3, 1, 0, 30); // 2025-02-28T17:30Z
    // Later than the end of the seeded shift at 01:30. Passing it in keeps the ranges independent
    // of the day the test runs.
    const QDateTime now = local(2025, 3, 1, 9);
    voidLog(store, at, 45000, QStringLiteral("Bàn 1"));
    shift(store, people->hoa, at, at.addSecs(3600));
    voucherSale(store, at, 20000, QStringLiteral("[Voucher: TET]"));
    purchase(store, at, 120000, {{QStringLiteral("Sữa"), 2, 120000}});

    const ReportRange today = rangeFor(ReportPeriod::today, 3, 2025, {}, now);
    const ReportRange march = rangeFor(ReportPeriod::month, 3, 2025, {}, now);
    const ReportRange february = rangeFor(ReportPeriod::month, 2, 2025, {}, now);
    for (const ReportRange &range : {today, march}) {
        EXPECT_EQ(runSync(repo->voidLogs(range))->size(), 1);
        EXPECT_EQ(runSync(repo->attendance(range, now))->shifts, 1);
        EXPECT_EQ(runSync(repo->vouchers(range))->uses, 1);
        EXPECT_EQ(runSync(repo->stockReceived(range))->count, 1);
    }
    // The neighbouring month must miss the same four rows, which shows that its upper bound is
    // local midnight too.
    EXPECT_TRUE(runSync(repo->voidLogs(february))->isEmpty());
    EXPECT_EQ(runSync(repo->attendance(february, now))->shifts, 0);
    EXPECT_EQ(runSync(repo->vouchers(february))->uses, 0);
    EXPECT_EQ(runSync(repo->stockReceived(february))->count, 0);
}

TEST_F(ReportsLive, StockGroupsJoinNamesAcrossNotesKeepFiveAndCountCancelledNotes) {
    const QDateTime day = local(2025, 4, 10);
    const QDateTime now = local(2025, 4, 20);
    // The second line has no name and should come out as the group "?". The lines add up to
    // 210000, less than the note's 300000.
    purchase(store, day, 300000, {{QStringLiteral("Cà phê"), 2, 200000}, {QStringLiteral(""), 1, 10000}});
    purchase(store, day.addSecs(60), 500000,
             {{QStringLiteral("Cà phê"), 3, 300000}, {QStringLiteral("Đường"), 1, 50000},
              {QStringLiteral("Sữa"), 4, 80000}, {QStringLiteral("Trà"), 1, 70000}, {QStringLiteral("Đá"), 9, 5000},
              {QStringLiteral("Ly"), 100, 1000}},
             QStringLiteral("cancelled"));
    // Another store's note is not counted.
    const QString other = testsupport::newStoreOf(people->minh, people->hoa, QStringLiteral("Quán Minh 2"));
    // If this note leaked in, the total would be 1799000 and the coffee quantity 104.
    purchase(other, day, 999000, {{QStringLiteral("Cà phê"), 99, 999000}});

    const ReportRange april = rangeFor(ReportPeriod::month, 4, 2025, {}, now);
    const StockReport r = *runSync(repo->stockReceived(april));
    // The sum of the note totals, 300000 + 500000. The lines alone would give 210000 + 506000 =
    // 716000.
    EXPECT_DOUBLE_EQ(r.total, 800000);
    EXPECT_EQ(r.count, 2);
    // Stops the test here on a wrong size, before the indexing below.
    ASSERT_EQ(r.top.size(), 5);
    EXPECT_EQ(r.top[0].name, QStringLiteral("Cà phê"));
    // Quantities 2 + 3 and costs 200000 + 300000 join across the two notes.
    EXPECT_DOUBLE_EQ(r.top[0].quantity, 5);
    EXPECT_DOUBLE_EQ(r.top[0].cost, 500000);
    QStringList names;
    for (const StockGroup &g : r.top) names << g.name;
    // Ordered by cost: 500000, 80000, 70000, 50000, 10000. Sixth and seventh are "Đá" at 5000 and
    // "Ly" at 1000, which drop out although "Ly" has the largest quantity, 100.
    EXPECT_EQ(names, QStringList({"Cà phê", "Sữa", "Trà", "Đường", "?"}));

    // A month without notes.
    const StockReport empty = *runSync(repo->stockReceived(rangeFor(ReportPeriod::month, 1, 2025, {}, now)));
    // A period without notes still gives a report, filled with zeros, unlike the empty result when
    // there is no current store.
    EXPECT_EQ(empty.count, 0);
    EXPECT_DOUBLE_EQ(empty.total, 0);
    EXPECT_TRUE(empty.top.isEmpty());
}

TEST_F(ReportsLive, RemovedMembersStayAnonymousAndOtherStoresStayOut) {
    const QDateTime day = local(2025, 5, 2, 8);
    const QDateTime now = local(2025, 5, 2, 20);
    shift(store, people->hoa, day, day.addSecs(2 * 3600));
    // Removed only after the shift is seeded: the shift row remains, but its user no longer has a
    // membership to take a name from.
    be->exec(QStringLiteral("DELETE FROM public.store_members WHERE store_id = '%1' AND user_id = '%2'")
                 .arg(store, people->hoa));
    // Lan is the cashier here, so she belongs to both stores. Membership alone would let these
    // rows through; the current store has to keep them out.
    const QString other = testsupport::newStoreOf(people->minh, people->lan, QStringLiteral("Quán Minh 3"));
    shift(other, people->lan, day, day.addSecs(3600));
    voidLog(other, day, 1000, QStringLiteral("Bàn khác"));
    voucherSale(other, day, 5000, QStringLiteral("[Voucher: KHAC]"));
    voucherSale(store, day, 7000, QStringLiteral("[Voucher: nha ]"), QStringLiteral("Thu Hà"));

    const ReportRange today = rangeFor(ReportPeriod::today, 5, 2025, {}, now);
    const AttendanceSummary a = *runSync(repo->attendance(today, now));
    ASSERT_EQ(a.rows.size(), 1);
    // The shift is kept and labelled with the user id in place of a name, and the role falls back
    // to staff.
    EXPECT_EQ(a.rows[0].name, QStringLiteral("Ẩn danh (%1)").arg(people->hoa));
    EXPECT_EQ(a.rows[0].role, QStringLiteral("staff"));
    // Lan's one-hour shift in the other store would make this 3.
    EXPECT_DOUBLE_EQ(a.hours, 2);
    EXPECT_TRUE(runSync(repo->voidLogs(today))->isEmpty());
    const VoucherReport v = *runSync(repo->vouchers(today));
    ASSERT_EQ(v.groups.size(), 1);
    // The code is trimmed and put in capitals: "nha " in the note becomes "NHA".
    EXPECT_EQ(v.groups[0].code, QStringLiteral("NHA"));
    EXPECT_EQ(v.groups[0].rows[0].staffName, QStringLiteral("Thu Hà"));
}

TEST_F(ReportsLive, NonMembersAreRefusedAndNoStoreAsksNothing) {
    const ReportRange today = rangeFor(ReportPeriod::today, 1, 2025, {}, local(2025, 1, 5));
    // Minh's token with Lan's store, so the request names a store he is not a member of.
    actAs(people->minhToken, store);
    // The plus sign turns each lambda into a plain function pointer, giving both the same type as
    // the list needs.
    for (auto read : {+[](ReportsRepository &r, ReportRange x) { runSync(r.stockReceived(x)); },
                      +[](ReportsRepository &r, ReportRange x) { runSync(r.vouchers(x)); }}) {
        try {
            read(*repo, today);
            // Reached only if the read returns normally; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "a non-member read the store's report";
        } catch (const platform::AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Bạn không phải thành viên của quán này"));
        }
    }
    actAs(people->lanToken, std::nullopt);
    // With no current store the result itself is empty, which differs from a report or list that
    // holds no rows.
    EXPECT_FALSE(runSync(repo->stockReceived(today)));
    EXPECT_FALSE(runSync(repo->voidLogs(today)));
    EXPECT_FALSE(runSync(repo->attendance(today, local(2025, 1, 5))));
    EXPECT_FALSE(runSync(repo->vouchers(today)));
}
