// The dashboard's figures over a year of sales, read as a member through DashboardRepository: today's figures
// as the page reads them (statistics, then voids), the month's statistics, days, hours and top products; and
// beside them the row-reading form (every order row of the period read page by page and summed on the device,
// names looked up in one request). Against a throw-away local back end holding two stores of the same size.
//
//   build/bin/bench_dashboard   (VELICO_BENCH_ROUNDS=30, VELICO_BENCH_ORDERS=100000)
// It runs under the test main (the test support's QApplication) as one test.
#include "common/SalesSeed.h"
#include "common/Stats.h"
#include "core/repositories/DashboardRepository.h"
#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/SalesRows.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <functional>

using platform::backend::BackendClient;
using testsupport::runSync;

namespace {

// qEnvironmentVariableIntValue gives 0 for an unset or unparsable variable, so those, like zero
// and negative values, end in the fallback. At least one round is therefore always measured.
int envInt(const char *name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// One line of the printed table: its label, one sample in milliseconds per measured round, and a
// short text saying how much the call returned.
struct Row {
    QString what;
    std::vector<double> ms;
    QString note;
};

// The row-reading form: all order rows of [from, to) (pages of 1000), one name lookup, summed here.
QCoro::Task<app::DashboardStats> statsByRows(QString store, QString from, QString to) {
    auto orders = platform::backend::sb()
                      .from(QStringLiteral("orders"))
                      .select(QStringLiteral("*"))
                      .eq(QStringLiteral("store_id"), app::rows::text(store))
                      .eq(QStringLiteral("status"), Json("completed"))
                      .gte(QStringLiteral("created_at"), app::rows::text(from))
                      .lt(QStringLiteral("created_at"), app::rows::text(to));
    const QList<Json> rows = co_await app::rows::readAll(orders);
    // Collects each member id once, whether it appears as staff or as waiter and on however many
    // orders; null columns are skipped. Two orders with staff A and waiter B, then staff B and no
    // waiter, give [A, B].
    Json ids = Json::array();
    QSet<QString> seen;
    for (const Json &r : rows)
        for (const char *key : {"staff_id", "waiter_id"})
            if (r.contains(key) && r[key].is_string()) {
                const QString id = QString::fromStdString(r[key].get<std::string>());
                if (!seen.contains(id)) ids.push_back(r[key]);
                seen.insert(id);
            }
    QHash<QString, QString> names;
    // With no ids there is nothing to look up, so the second request is left out and the names
    // stay empty.
    if (!ids.empty()) {
        const Json members = co_await platform::backend::sb()
                                 .from(QStringLiteral("store_members"))
                                 .select(QStringLiteral("id, user_accounts(display_name)"))
                                 .in(QStringLiteral("id"), ids)
                                 .execute();
        for (const Json &m : members) {
            // A member whose embedded account is missing or null still gets an entry, with an
            // empty name, instead of failing the whole read.
            const Json account = m.value("user_accounts", Json());
            const Json name = account.is_object() ? account.value("display_name", Json()) : Json();
            names.insert(QString::fromStdString(m["id"].get<std::string>()),
                         name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
        }
    }
    // statsFromRows takes one JSON array, so the paged rows are gathered into one first. This
    // copying and the summing count towards the measured time, as they are part of this form's
    // cost.
    Json all = Json::array();
    for (const Json &r : rows) all.push_back(r);
    co_return testsupport::statsFromRows(all, names);
}

} // namespace

// Seeds two stores, points the client at store A as its owner, then times each call in turn and
// prints the table. The client is installed as the shared instance because the repository and
// statsByRows are not handed one.
TEST(DashboardBench, FiguresOverAYearOfSales) {
    const int rounds = envInt("VELICO_BENCH_ROUNDS", 30);
    const int orders = envInt("VELICO_BENCH_ORDERS", 100000);
    auto &be = testsupport::TestBackend::instance();
    QElapsedTimer seeding;
    seeding.start();
    const bench::SalesStore a = bench::seedSalesStore(be, QStringLiteral("BENCHA"), {.orders = orders});
    // Store B is never read. It doubles the rows in the shared tables, so the queries have to pick
    // one store out of two, and its own setseed value gives it different random amounts.
    bench::seedSalesStore(be, QStringLiteral("BENCHB"), {.orders = orders, .seed = 0.24});
    std::printf("seeded 2 stores x %d orders in %.1f s (items in store A: %s)\n", orders,
                seeding.elapsed() / 1000.0,
                qPrintable(be.scalar(QStringLiteral("SELECT count(*) FROM public.order_items WHERE store_id = $1"),
                                     {a.store})));

    BackendClient client(QUrl(be.baseUrl()), QString::fromLatin1(be.anonKey()));
    client.setAccessToken(QString::fromLatin1(a.ownerToken));
    client.setHeader("x-store-id", a.store.toUtf8());
    BackendClient::setInstanceForTests(&client);
    testsupport::FixedStoreSource::install(a.store);

    app::DashboardRepository repo;
    // Taken once, after seeding, so that the month range, the day bounds and the hourly call all
    // describe the same day even if midnight passes during the run.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));
    const qint64 from = monthStart.toMSecsSinceEpoch();
    // The upper bound is the coming midnight and is exclusive. On 15 March the range runs from 1
    // March 00:00 up to 16 March 00:00, which takes in all of today.
    const qint64 to = QDateTime(today.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    const QString fromIso = app::dashboard::isoBound(from), toIso = app::dashboard::isoBound(to);
    const app::dashboard::DayBounds day = app::dashboard::todayBounds(now);

    // Rows pair with the entries of calls by index, so both lists must keep the same order and
    // length. Row 0 is also the one the final expectation checks.
    std::vector<Row> table{
        {QStringLiteral("dashboard: today's statistics, then today's voids"), {}, {}},
        {QStringLiteral("month's statistics"), {}, {}},
        {QStringLiteral("month's days"), {}, {}},
        {QStringLiteral("today's hours"), {}, {}},
        {QStringLiteral("month's top products"), {}, {}},
        {QStringLiteral("row-reading form: today's statistics"), {}, {}},
        {QStringLiteral("row-reading form: month's statistics"), {}, {}},
    };
    // Each call runs its request to the end through runSync and returns the note text. The lambdas
    // capture by reference, so everything they use must stay alive until the loop below is done.
    const std::vector<std::function<QString()>> calls{
        [&] {
            const app::DashboardStats s = runSync(repo.getTodayStats());
            const app::VoidStats v = runSync(repo.getTodayVoidStats());
            return QStringLiteral("%1 orders, %2 voids").arg(s.orderCount).arg(v.count);
        },
        [&] { return QStringLiteral("%1 orders").arg(runSync(repo.getStatsForRange(from, to)).orderCount); },
        [&] { return QStringLiteral("%1 days").arg(runSync(repo.getDailyRevenue(from, to)).size()); },
        [&] { return QStringLiteral("%1 hours").arg(runSync(repo.getHourlyRevenue(now)).size()); },
        [&] {
            return QStringLiteral("%1 products")
                .arg(runSync(repo.getTopProductsForRangeCompat(from, to, std::nullopt)).size());
        },
        [&] {
            const app::DashboardStats s = runSync(
                statsByRows(a.store, app::dashboard::isoBound(day.start), app::dashboard::isoBound(day.end)));
            return QStringLiteral("%1 orders").arg(s.orderCount);
        },
        [&] { return QStringLiteral("%1 orders").arg(runSync(statsByRows(a.store, fromIso, toIso)).orderCount); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // The first run is not timed, which keeps one-off costs such as opening a connection or
        // filling caches out of the samples. Its result becomes the note.
        table[i].note = calls[i](); // warm-up
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            calls[i]();
            // Nanoseconds divided by 1e6 keep the fraction of a millisecond that elapsed() would
            // drop.
            table[i].ms.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    std::printf("machine: %s, %d cores, load average %s; rounds %d\n", qPrintable(bench::cpuModel()),
                QThread::idealThreadCount(), qPrintable(bench::loadAverage()), rounds);
    std::printf("| figures | median (ms) | p95 (ms) | what it read |\n|---|---:|---:|---|\n");
    // With 30 rounds the median has rank 0.5 * 29 = 14.5, halfway between the 15th and 16th sorted
    // samples, and p95 has rank 27.55, just past the middle between the 28th and 29th.
    for (const Row &row : table)
        std::printf("| %s | %.1f | %.1f | %s |\n", qPrintable(row.what), bench::percentile(row.ms, 0.5),
                    bench::percentile(row.ms, 0.95), qPrintable(row.note));
    // Only the dashboard's own read has a limit; the other rows are there for comparison. The
    // median keeps a few slow rounds on a busy machine from failing the test, and EXPECT lets the
    // cleanup below still run.
    EXPECT_LT(bench::percentile(table[0].ms, 0.5), 300.0);

    // The client is a local of this test, so the shared pointer to it must be cleared before it
    // goes out of scope, or later tests in the same process would reach a destroyed object.
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(nullptr);
}
