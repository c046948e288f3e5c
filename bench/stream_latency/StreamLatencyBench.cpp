// Time from an insert by one client to the updated list in another client's table stream, against a throw-away
// local back end (the test fixture's).
//
//   build/bin/bench_stream_latency [--inserts 200] [--warmup 10] [--rows 0]
//
// --rows preloads that many rows of the store, so each emission carries a longer list.
#include "platform/backend/BackendClient.h"
#include "support/Async.h"
#include "support/TestBackend.h"
#include "common/Stats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <numeric>

using platform::backend::BackendClient;

namespace {

using bench::cpuModel;
using bench::percentile;

// Left without braces because Listener::contains compares ids as plain text, and PostgreSQL writes
// a uuid in lower case without them.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// What the stream callbacks write and main's waits read. `rows` is the latest list only, `lists`
// counts the lists received, and an empty `error` means no failure so far.
struct Listener {
    QList<Json> rows;
    int lists = 0;
    QString error;
    // Scans the whole latest list, so the cost grows with --rows and falls inside the measured
    // time. A row without an id reads as "" and matches no uuid.
    bool contains(const std::string &id) const {
        return std::any_of(rows.begin(), rows.end(), [&](const Json &r) { return r.value("id", "") == id; });
    }
};

} // namespace

// Seeds the database, opens the reader's stream, then inserts one row at a time as the writer and
// waits for each to show up before sending the next. Returns 1 when the stream does not start or a
// row does not arrive.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"inserts", "Measured inserts.", "n", "200"});
    args.addOption({"warmup", "Inserts before measuring.", "n", "10"});
    args.addOption({"rows", "Rows of the store before the first insert.", "n", "0"});
    args.process(app);
    const int inserts = args.value("inserts").toInt();
    const int warmup = args.value("warmup").toInt();
    const int preload = args.value("rows").toInt();

    auto &be = testsupport::TestBackend::instance();
    const QString store = uuid(), reader = uuid(), writer = uuid();
    // Runs before anything touches bench_items. The CREATE has no IF NOT EXISTS, so it needs a
    // database without that table.
    be.exec(QStringLiteral(R"SQL(
        CREATE TABLE public.bench_items (
            id         uuid PRIMARY KEY,
            store_id   uuid NOT NULL REFERENCES public.stores (id),
            n          integer NOT NULL,
            note       text,
            created_at timestamptz NOT NULL DEFAULT now()
        );
        SELECT private.secure_store_table('public.bench_items');
    )SQL"));
    // Accounts, store and members go in this order because each insert uses ids from the ones
    // before; bench_items.store_id in turn needs the store row to exist.
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                            " ($1, '+84990000001', 'Reader'), ($2, '+84990000002', 'Writer') RETURNING id"),
             {reader, writer});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán đo', 'BENCH1', $2) RETURNING id"),
             {store, reader});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $3, 'owner', true), ($2, $3, 'waiter', false) RETURNING id"),
             {reader, writer, store});
    // Runs before the stream is opened, so these rows belong to the starting list and not to a
    // measured insert. With --rows 500, n runs from 1 to 500.
    if (preload > 0)
        be.exec(QStringLiteral("INSERT INTO public.bench_items (id, store_id, n, note) SELECT gen_random_uuid(), '%1',"
                               " g, 'preloaded row ' || g FROM generate_series(1, %2) AS g")
                    .arg(store)
                    .arg(preload));

    const QUrl url(be.baseUrl());
    // Two clients with a token each, so a row written by one has to come back through the other's
    // stream.
    BackendClient readerClient(url, QString::fromLatin1(be.anonKey()));
    readerClient.setAccessToken(QString::fromLatin1(be.mintUserToken(reader)));
    BackendClient writerClient(url, QString::fromLatin1(be.anonKey()));
    writerClient.setAccessToken(QString::fromLatin1(be.mintUserToken(writer)));

    // Shared ownership: both callbacks capture the pointer by value, so the Listener lives as long
    // as either of them does.
    auto listener = std::make_shared<Listener>();
    platform::Subscription sub =
        readerClient.from(QStringLiteral("bench_items"))
            .stream({QStringLiteral("id")})
            .eq(QStringLiteral("store_id"), store.toStdString())
            .toStream()
            .listen(
                [listener](QList<Json> rows) {
                    // Each emission is a full list, so it replaces the old one instead of being
                    // appended.
                    listener->rows = std::move(rows);
                    ++listener->lists;
                },
                [listener](std::exception_ptr e) {
                    try {
                        std::rethrow_exception(e);
                    } catch (const std::exception &ex) {
                        listener->error = QString::fromUtf8(ex.what());
                    }
                });
    // The first list must be in before the clock matters, or the first insert would also pay for
    // opening the stream. An error ends the wait too, hence the second test; after a plain timeout
    // the printed error is empty.
    if (!testsupport::waitUntil([&] { return listener->lists > 0 || !listener->error.isEmpty(); }, 30000) ||
        !listener->error.isEmpty()) {
        std::fprintf(stderr, "the table stream did not start: %s\n", qPrintable(listener->error));
        return 1;
    }

    std::vector<double> latencies, roundTrips;
    QElapsedTimer clock;
    clock.start();
    // With the defaults i runs from 0 to 209; 0 to 9 are warm-up and 10 to 209 give the 200
    // samples.
    for (int i = 0; i < warmup + inserts; ++i) {
        // The id is made here, not by the database, so the wait below knows which row to look for.
        const std::string id = uuid().toStdString();
        Json row = {{"id", id}, {"store_id", store.toStdString()}, {"n", i}, {"note", "Cà phê sữa đá #" + std::to_string(i)}};
        const qint64 t0 = clock.nsecsElapsed();
        testsupport::runSync(writerClient.from(QStringLiteral("bench_items")).insert(row).execute());
        const qint64 t1 = clock.nsecsElapsed();
        // Looks for this very id rather than counting lists, since a list may arrive without the
        // new row.
        if (!testsupport::waitUntil([&] { return listener->contains(id) || !listener->error.isEmpty(); }, 30000) ||
            !listener->error.isEmpty()) {
            std::fprintf(stderr, "insert %d never reached the stream: %s\n", i, qPrintable(listener->error));
            return 1;
        }
        const qint64 t2 = clock.nsecsElapsed();
        if (i >= warmup) {
            // Nanoseconds to milliseconds: 3500000 becomes 3.5. Both figures start at t0, so the
            // round trip is part of the latency and not an addition to it.
            latencies.push_back(double(t2 - t0) / 1e6);
            roundTrips.push_back(double(t1 - t0) / 1e6);
        }
    }

    // The start value 0.0 makes the sum a double; a plain 0 would cut off the fraction at every
    // step.
    const double mean = std::accumulate(latencies.begin(), latencies.end(), 0.0) / double(latencies.size());
    std::printf("machine: %s, %d cores (%s)\n", qPrintable(cpuModel()), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()));
    std::printf("inserts: %d (after %d warm-up), rows before: %d, list at the end: %lld rows\n", inserts, warmup,
                preload, qlonglong(listener->rows.size()));
    std::printf("insert -> other client's list (ms): median %.2f  p95 %.2f  mean %.2f  min %.2f  max %.2f\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), mean,
                *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
    std::printf("of which the insert request itself (ms): median %.2f  p95 %.2f\n", percentile(roundTrips, 0.5),
                percentile(roundTrips, 0.95));
    return 0;
}
