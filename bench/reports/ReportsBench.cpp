// The report tabs' reads over a year of sales (the dashboard's seed plus goods-received notes, shifts, voucher
// notes and the cash book's records), as a member through ReportsRepository and FinanceRepository, for today, this
// week and this month. Against a throw-away local back end.
//
//   build/bin/bench_reports   (VELICO_BENCH_ROUNDS=30, VELICO_BENCH_ORDERS=100000)
#include "common/SalesSeed.h"
#include "common/Stats.h"
#include "modules/finance/data/FinanceRepository.h"
#include "modules/finance/models/DateRange.h"
#include "modules/reports/data/ReportsRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <functional>

using platform::backend::BackendClient;
using testsupport::runSync;

namespace {

// Qt reads an unset or non-numeric variable as 0, so those cases, like zero and negative numbers,
// give the fallback.
int envInt(const char *name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Two goods-received notes a day with five lines each, a shift per member every other day (a third of them
// late, some without a position), a voucher tag on the orders that have a discount, and the cash book's
// income row per sale with ten expenses a day.
void seedReportRows(testsupport::TestBackend &be, const QString &store) {
    // The replica role keeps ordinary triggers and foreign-key checks from firing during the bulk
    // inserts; it is reset before the settings rows go in. setseed makes the random() amounts
    // repeatable. Ages come from the row number: note i is i/2 days old, so 730 notes cover 365
    // days, and every twentieth (36 of them) is cancelled. Shifts step by two days from 364 days
    // ago, so the latest is two days old and each member gets 182. ANALYZE gives the planner
    // statistics on the new rows.
    be.exec(QStringLiteral(R"(
SET session_replication_role = replica;
SELECT setseed(0.7);
INSERT INTO public.purchase_orders (id, store_id, po_number, status, total_amount, created_at)
SELECT gen_random_uuid(), '%1', 'PN-' || i, CASE WHEN i % 20 = 0 THEN 'cancelled' ELSE 'received' END,
       (50 + floor(random() * 950))::int * 1000, now() - (i::double precision / 730) * interval '365 days'
FROM generate_series(1, 730) AS i;
INSERT INTO public.purchase_items (po_id, line_no, product_name, quantity, unit_cost, subtotal)
SELECT po.id, k, 'Nguyên liệu ' || (1 + floor(random() * 40))::int, 1 + floor(random() * 20), 1000,
       (10 + floor(random() * 200))::int * 1000
FROM public.purchase_orders po CROSS JOIN generate_series(1, 5) AS k WHERE po.store_id = '%1';
INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out, is_late, latitude, longitude)
SELECT m.user_id, '%1', d.day + interval '7 hours', d.day + interval '15 hours', random() < 0.33,
       CASE WHEN random() < 0.9 THEN 10.77 + random() * 0.01 END, 106.70 + random() * 0.01
FROM public.store_members m
CROSS JOIN generate_series(date_trunc('day', now()) - interval '364 days', date_trunc('day', now()) - interval '1 day',
                           interval '2 days') AS d(day)
WHERE m.store_id = '%1';
UPDATE public.orders SET note = 'Khách quen [Voucher: MA' || (abs(hashtext(id::text)) % 12) || ']'
WHERE store_id = '%1' AND discount > 0;
INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type, is_auto, reference_id)
SELECT store_id, 'income', total_amount, created_at, 'cash', true, id::text FROM public.orders WHERE store_id = '%1';
INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type, description)
SELECT '%1', 'expense', (10 + floor(random() * 300))::int * 1000,
       now() - (i::double precision / 3650) * interval '365 days', 'cash', 'Chi ' || i
FROM generate_series(1, 3650) AS i;
RESET session_replication_role;
INSERT INTO public.app_settings (store_id, key, value) VALUES ('%1', 'attendance_latitude', '10.775'),
       ('%1', 'attendance_longitude', '106.705'), ('%1', 'attendance_radius', '200');
ANALYZE public.purchase_orders; ANALYZE public.purchase_items; ANALYZE public.staff_shifts;
ANALYZE public.orders; ANALYZE public.finance_records;
)")
                .arg(store));
}

// One line of the printed table: the read's label, its timed samples, and the text its warm-up
// call returned.
struct Row {
    QString what;
    std::vector<double> ms;
    QString note;
};

} // namespace

TEST(ReportsBench, TabReadsOverAYearOfSales) {
    const int rounds = envInt("VELICO_BENCH_ROUNDS", 30);
    // This is a count per store, and two stores are seeded, so the default puts 200,000 orders in
    // the database.
    const int orders = envInt("VELICO_BENCH_ORDERS", 100000);
    auto &be = testsupport::TestBackend::instance();
    QElapsedTimer seeding;
    seeding.start();
    // The sales go in first because seedReportRows() builds on them: it tags the store's
    // discounted orders, copies each order into the cash book and makes shifts for the store's
    // members.
    const bench::SalesStore a = bench::seedSalesStore(be, QStringLiteral("RPTA"), {.orders = orders});
    seedReportRows(be, a.store);
    // Store B is never read. Its rows share the tables with A's, so the reads have to pick one
    // store's data out of two.
    const bench::SalesStore b = bench::seedSalesStore(be, QStringLiteral("RPTB"), {.orders = orders, .seed = 0.24});
    seedReportRows(be, b.store);
    // The counts are queried from the database, so the line shows what the seeding really left
    // there.
    std::printf("seeded 2 stores x %d orders in %.1f s (store A: %s notes, %s shifts, %s voucher orders, %s cash-book rows)\n",
                orders, seeding.elapsed() / 1000.0,
                qPrintable(be.scalar(QStringLiteral("SELECT count(*) FROM public.purchase_orders WHERE store_id = $1"), {a.store})),
                qPrintable(be.scalar(QStringLiteral("SELECT count(*) FROM public.staff_shifts WHERE store_id = $1"), {a.store})),
                qPrintable(be.scalar(QStringLiteral("SELECT count(*) FROM public.orders WHERE store_id = $1 AND note IS NOT NULL"),
                                     {a.store})),
                qPrintable(be.scalar(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1"), {a.store})));

    BackendClient client(QUrl(be.baseUrl()), QString::fromLatin1(be.anonKey()));
    client.setAccessToken(QString::fromLatin1(a.ownerToken));
    client.setHeader("x-store-id", a.store.toUtf8());
    // The repositories below are built without arguments, so the client and the store have to be
    // in place process-wide before the first read. Both settings are undone at the end.
    BackendClient::setInstanceForTests(&client);
    testsupport::FixedStoreSource::install(a.store);

    app::ReportsRepository repo;
    app::FinanceRepository finance;
    // Every range is worked out from this one moment, so the periods agree with each other even if
    // the run passes midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Only its weekStart is used, as an argument to each rangeFor() call below.
    const app::PeriodSelection sel = app::PeriodSelection::initial(app::ReportPeriod::today, now);
    // A period carries two ranges because the two repositories take different types: ReportRange
    // for the reports, DateRange for the cash book.
    struct Period {
        const char *name;
        app::ReportRange range;
        app::DateRange cashBook;
    };
    const Period periods[] = {
        {"today", app::rangeFor(app::ReportPeriod::today, today.month(), today.year(), sel.weekStart, now),
         app::DateRange::today(now)},
        {"this week", app::rangeFor(app::ReportPeriod::week, today.month(), today.year(), sel.weekStart, now),
         app::DateRange::thisWeek(now)},
        {"this month", app::rangeFor(app::ReportPeriod::month, today.month(), today.year(), sel.weekStart, now),
         app::DateRange::thisMonth(now)},
    };

    // The two lists run in parallel: calls[i] is the read whose samples go into table[i]. Each row
    // added needs its call added in the same place. Five reads over three periods make 15 entries.
    std::vector<Row> table;
    std::vector<std::function<QString()>> calls;
    for (const Period &p : periods) {
        // The ranges are copied into the lambdas, because the calls run after this loop has ended.
        // The repositories are captured by reference and outlive the list.
        const app::ReportRange r = p.range;
        const app::DateRange cb = p.cashBook;
        const QString when = QString::fromLatin1(p.name);
        table.push_back({QStringLiteral("stock (%1)").arg(when), {}, {}});
        calls.push_back([&repo, r] {
            const app::StockReport s = *runSync(repo.stockReceived(r));
            return QStringLiteral("%1 notes, %2 groups").arg(s.count).arg(s.top.size());
        });
        table.push_back({QStringLiteral("voids (%1)").arg(when), {}, {}});
        calls.push_back([&repo, r] { return QStringLiteral("%1 rows").arg(runSync(repo.voidLogs(r))->size()); });
        table.push_back({QStringLiteral("attendance (%1)").arg(when), {}, {}});
        calls.push_back([&repo, r, now] {
            const app::AttendanceSummary s = *runSync(repo.attendance(r, now));
            return QStringLiteral("%1 shifts, %2 members").arg(s.shifts).arg(s.rows.size());
        });
        table.push_back({QStringLiteral("vouchers (%1)").arg(when), {}, {}});
        calls.push_back([&repo, r] {
            const app::VoucherReport v = *runSync(repo.vouchers(r));
            return QStringLiteral("%1 uses, %2 codes").arg(v.uses).arg(v.groups.size());
        });
        table.push_back({QStringLiteral("finance (%1)").arg(when), {}, {}});
        // This read is given its store as an argument, so the lambda keeps a copy of the id.
        calls.push_back([&finance, cb, store = a.store] {
            const app::FinanceStats s = runSync(finance.getStats(store, cb, std::nullopt));
            return QStringLiteral("%1 records").arg(s.recordCount);
        });
    }
    // All rounds of one read run in a row before the next read starts, so every sample after the
    // warm-up follows a call of the same kind.
    for (size_t i = 0; i < calls.size(); ++i) {
        // The untimed first call also supplies the text for the last column, which shows how much
        // data the timed calls go through.
        table[i].note = calls[i](); // warm-up
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            // The call blocks until the answer is in. The sample therefore covers the request, the
            // repository's work on the answer and the formatting of the short note, which is
            // dropped here.
            calls[i]();
            table[i].ms.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    std::printf("machine: %s, %d cores, load average %s; rounds %d\n", qPrintable(bench::cpuModel()),
                QThread::idealThreadCount(), qPrintable(bench::loadAverage()), rounds);
    std::printf("| read | median (ms) | p95 (ms) | what it read |\n|---|---:|---:|---|\n");
    for (const Row &row : table)
        std::printf("| %s | %.1f | %.1f | %s |\n", qPrintable(row.what), bench::percentile(row.ms, 0.5),
                    bench::percentile(row.ms, 0.95), qPrintable(row.note));

    // The client is a local of this test. Left installed, the process-wide pointer would outlive
    // it.
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(nullptr);
}
