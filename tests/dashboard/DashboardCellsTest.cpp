// Today's cells and the repository without a back end of its own: a loopback server answers the figure functions.
// Without a store nothing is asked; a re-read keeps the last figures but a store switch does not; a failed void
// read is the void cell's error; at local midnight today's figures are read again for the new day.
#include "core/providers/DashboardProviders.h"
#include "core/providers/SessionProvider.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/HttpRecorder.h"

#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Answers the figure functions; each stats answer's revenue is the number of stats requests so far.
struct FigureServer {
    testsupport::HttpRecorder http;
    // Also sets the revenue, so a test can tell from a figure which read it came from: 1000 for
    // the first, 2000 for the second.
    int statsCalls = 0;
    // Looked up at each void request, so it can be switched while the server runs.
    bool voidsFail = false;

    // The handler keeps a pointer to this object, so a FigureServer must stay where it was built
    // and not be copied. It picks the answer by the end of the path.
    FigureServer() {
        http.onRequest = [this](const Recorded &r) {
            if (r.path.endsWith(QStringLiteral("/rpc/dashboard_sales_stats"))) {
                // Counted before the reply is built, so the first answer already says 1000 and not
                // 0.
                ++statsCalls;
                return Reply::json({{"revenue", 1000 * statsCalls},
                                    {"orderCount", 4},
                                    {"uniqueCustomers", 2},
                                    {"cash", 1000 * statsCalls},
                                    {"transfer", 0},
                                    {"card", 0},
                                    {"cashiers", Json::array({Json{{"label", "Lan"}, {"cash", 1000 * statsCalls},
                                                                   {"transfer", 0}, {"card", 0},
                                                                   {"total", 1000 * statsCalls}}})},
                                    {"waiters", Json::array({Json{{"label", "Hoa"}, {"count", 3}}})}});
            }
            if (r.path.endsWith(QStringLiteral("/rpc/dashboard_void_stats"))) {
                if (voidsFail)
                    return Reply::json({{"code", "XX000"}, {"message", "Máy chủ bận"}}, 503);
                return Reply::json({{"amount", 25000}, {"count", 2}});
            }
            // Other requests get an empty list, so reads these tests do not care about still
            // succeed.
            return Reply::json(Json::array());
        };
    }
    // Gives the requests for one function in a list; the tests take the first and last as the
    // oldest and newest read.
    QList<Recorded> sent(const char *function) const { return http.sentTo(QStringLiteral("/rpc/") + function); }
};

// An owner session that differs between calls in its store alone, so a second one amounts to a
// store switch and not to another user.
SessionData sessionIn(const QString &store) {
    SessionData s;
    s.userId = QStringLiteral("u1");
    s.storeId = store;
    s.role = QStringLiteral("owner");
    return s;
}

} // namespace

TEST(DashboardCells, WithoutAStoreEverythingIsZeroAndNothingIsAsked) {
    FigureServer server;
    // The server is declared before the environment and so outlives it; the environment needs its
    // address to point the app's back end there.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.http.url())}};
    testsupport::FixedStoreSource::install(std::nullopt);
    DashboardRepository repo;
    EXPECT_EQ(runSync(repo.getTodayStats()), DashboardStats{});
    // Thirty days is a valid, non-empty range, so the zeros come from the missing store and not
    // from the bounds. The LL matters: 30 × 86400000 is 2592000000, more than a 32-bit int holds.
    EXPECT_EQ(runSync(repo.getStatsForRange(0, 86400000LL * 30)), DashboardStats{});
    EXPECT_EQ(runSync(repo.getTodayVoidStats()), VoidStats{});
    EXPECT_TRUE(runSync(repo.getTopProductsForRangeCompat(0, 86400000LL * 30, QStringLiteral("Bánh"))).isEmpty());
    EXPECT_TRUE(runSync(repo.getProductCategoriesSold(0, 86400000LL * 30)).isEmpty());
    EXPECT_TRUE(runSync(repo.getDailyRevenue(0, 86400000LL * 30)).isEmpty());
    const QList<HourlyRevenue> hours = runSync(repo.getHourlyRevenue(QDateTime::currentDateTime()));
    ASSERT_EQ(hours.size(), 24);
    // The hourly figure is not an empty list like the others: it keeps its 24 entries, all zero.
    for (int h = 0; h < 24; ++h) EXPECT_EQ(hours[h], (HourlyRevenue{h, 0, 0}));
    // Checked last, after all seven reads, so a request from any one of them would show here.
    EXPECT_TRUE(server.http.requests.isEmpty());
    // The store source is global, so it is taken out before the next test.
    platform::backend::setStoreIdSource(nullptr);
}

TEST(DashboardCells, AReReadKeepsTheLastFiguresButAStoreSwitchShowsNoneOfTheOldStore) {
    FigureServer server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.http.url())}};
    // The handle is kept because the store is changed through it later in the test.
    auto source = testsupport::FixedStoreSource::install(QStringLiteral("s1"));
    auto &c = env.container();
    c.notifier(sessionProvider).setSession(sessionIn(QStringLiteral("s1")));
    // The callbacks do nothing since the test reads the cells from the container itself; the
    // subscriptions are held until the test ends.
    platform::Subscription stats = c.listen(todayStatsProvider, [](const auto &) {});
    platform::Subscription voids = c.listen(todayVoidStatsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return env.loaded(todayStatsProvider) && env.loaded(todayVoidStatsProvider); }));
    const DashboardStats first = c.read(todayStatsProvider).value();
    EXPECT_EQ(first.revenue, 1000);
    // The reply carries no average; it is worked out as 1000 / 4 orders.
    EXPECT_EQ(first.avgPerOrder, 250);
    EXPECT_EQ(first.revenueByCashier, (QList<QPair<QString, double>>{{QStringLiteral("Lan"), 1000}}));
    EXPECT_EQ(first.ordersByWaiter, (QList<QPair<QString, int>>{{QStringLiteral("Hoa"), 3}}));
    EXPECT_EQ(c.read(todayVoidStatsProvider).value(), (VoidStats{25000, 2}));
    // Exactly one read so far, the baseline for the re-read that follows.
    ASSERT_EQ(server.sent("dashboard_sales_stats").size(), 1);
    EXPECT_EQ(server.sent("dashboard_sales_stats").first().header("x-store-id"), "s1");

    // After a sale: the last figures stay while today's are read again, and the voids are read once more.
    c.invalidate(todayStatsProvider);
    const auto reloading = c.read(todayStatsProvider);
    // Reloading and still holding a value: the cell shows 1000 until the second answer brings
    // 2000.
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_EQ(reloading.value().revenue, 1000);
    // While no value is there, valueOr gives empty stats, whose revenue cannot be 2000, so the
    // wait simply goes on.
    ASSERT_TRUE(waitUntil([&] { return c.read(todayStatsProvider).valueOr({}).revenue == 2000; }));
    // Only the stats cell was invalidated, so the second void request shows that the void cell
    // follows it.
    ASSERT_TRUE(waitUntil([&] { return server.sent("dashboard_void_stats").size() == 2; }));

    // Another store: nothing of s1 while s2 loads.
    source->values.insert(QStringLiteral("auth_store_id"), QStringLiteral("s2"));
    // The source is changed before the session, so the reads that the new session starts find s2
    // in both places.
    c.notifier(sessionProvider).setSession(sessionIn(QStringLiteral("s2")));
    // Checked straight after the switch, without a wait, as the answer for s2 would soon fill the
    // cells and hide a leftover of s1.
    EXPECT_FALSE(c.read(todayStatsProvider).hasValue());
    EXPECT_FALSE(c.read(todayVoidStatsProvider).hasValue());
    ASSERT_TRUE(waitUntil([&] { return env.loaded(todayStatsProvider) && env.loaded(todayVoidStatsProvider); }));
    EXPECT_EQ(server.sent("dashboard_sales_stats").last().header("x-store-id"), "s2");
    // The store travels twice, in the header and as a parameter, and both must name the new one.
    EXPECT_EQ(server.sent("dashboard_sales_stats").last().json()["p_store_id"], "s2");
    platform::backend::setStoreIdSource(nullptr);
}

TEST(DashboardCells, AFailedVoidReadIsTheVoidCellsError) {
    FigureServer server;
    // Set before anything listens, so the very first void read fails.
    server.voidsFail = true;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.http.url())}};
    testsupport::FixedStoreSource::install(QStringLiteral("s1"));
    auto &c = env.container();
    c.notifier(sessionProvider).setSession(sessionIn(QStringLiteral("s1")));
    platform::Subscription voids = c.listen(todayVoidStatsProvider, [](const auto &) {});
    // A cell whose read failed counts as loaded too, otherwise this wait would run out.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(todayVoidStatsProvider); }));
    EXPECT_TRUE(c.read(todayVoidStatsProvider).hasError());
    EXPECT_FALSE(c.read(todayVoidStatsProvider).hasValue());
    // Nothing listens to the stats cell here, yet it has its value as soon as the void cell is
    // done; the void cell's error does not spread to it.
    EXPECT_TRUE(c.read(todayStatsProvider).hasValue());
    platform::backend::setStoreIdSource(nullptr);
}

TEST(DashboardCells, TodaysFiguresAreReadAgainForTheNewDayAtLocalMidnight) {
    FigureServer server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.http.url())}};
    testsupport::FixedStoreSource::install(QStringLiteral("s1"));
    // 300 ms before midnight: late enough for a short test, with a little time for the first read
    // to start on the old day.
    const QDateTime lateEvening(QDate(2026, 12, 31), QTime(23, 59, 59, 700));
    // A fixed shift instead of a frozen time: the test clock keeps running and really passes
    // midnight. It is set before the cells are first read, so that they start on 31 December.
    const qint64 offset = QDateTime::currentDateTime().msecsTo(lateEvening);
    DashboardRepository::setClockForTests([offset] { return QDateTime::currentDateTime().addMSecs(offset); });
    auto &c = env.container();
    c.notifier(sessionProvider).setSession(sessionIn(QStringLiteral("s1")));
    platform::Subscription stats = c.listen(todayStatsProvider, [](const auto &) {});
    platform::Subscription voids = c.listen(todayVoidStatsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return env.loaded(todayStatsProvider); }));
    // Local midnight of 31 December. The oldest request is checked, since the one for the new day
    // may already have been sent.
    EXPECT_EQ(server.sent("dashboard_sales_stats").first().json()["p_from"], "2026-12-30T17:00:00.000Z");

    ASSERT_TRUE(waitUntil([&] { return server.sent("dashboard_sales_stats").size() >= 2; }));
    const Json next = server.sent("dashboard_sales_stats").last().json();
    EXPECT_EQ(next["p_from"], "2026-12-31T17:00:00.000Z");
    EXPECT_EQ(next["p_to"], "2027-01-01T17:00:00.000Z");
    // Waits for the new day's bound rather than for a number of requests, since the void cell may
    // be read again more than once on the way.
    ASSERT_TRUE(waitUntil([&] {
        const QList<Recorded> v = server.sent("dashboard_void_stats");
        return !v.isEmpty() && v.last().json()["p_from"] == "2026-12-31T17:00:00.000Z";
    }));
    // The clock is static like the store source, and would leave later tests in the shifted time.
    DashboardRepository::setClockForTests(nullptr);
    platform::backend::setStoreIdSource(nullptr);
}
