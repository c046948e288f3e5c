// bench_realtime: time from a committed insert in one store to its postgres_changes event at that store's
// subscribers, with many stores on one server. Every subscriber is a member of its store with a token of its
// own (one identity per channel) and follows the table with a store_id filter. Runs one store of P
// subscribers for comparison, then S stores of P; inserts go to the stores in turn. Also reports the back
// end's resident memory with every channel open. The client's sockets are spread over 16 threads. Starts a throw-away back end (tests/support/TestBackend; set
// VELICO_TEST_BACKEND to run another build's) and prints a Markdown section for bench/RESULTS.md.
//
//   build/bin/bench_realtime [--stores S] [--per-store P] [--rounds N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <velico/Json.h>
#include "support/TestBackend.h"
#include "common/Stats.h"

using testsupport::TestBackend;

namespace {

using bench::cpuModel;
using bench::loadAverage;
using bench::percentile;

QElapsedTimer g_clock;

// A subscriber's state, written by its socket's thread and read by the main one.
struct Subscriber {
    QString topic;
    QByteArray joinText;
    std::atomic<bool> ready{false};
    std::atomic<qint64> arrival{0}; // ns of the first change event since the last reset
    std::atomic<int> events{0};
};

// The sockets are spread over threads of their own: one event loop watching a thousand sockets would spend
// more time polling them than the back end takes to deliver, and the arrival times would measure that.
class SocketThread {
public:
    SocketThread() {
        m_owner.moveToThread(&m_thread);
        m_thread.start();
    }
    ~SocketThread() {
        QMetaObject::invokeMethod(&m_owner, [this] { qDeleteAll(m_owner.children()); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    void open(Subscriber *sub, const QUrl &url) {
        QMetaObject::invokeMethod(&m_owner, [this, sub, url] {
            auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, &m_owner);
            QObject::connect(socket, &QWebSocket::connected, socket, [socket, sub] {
                socket->sendTextMessage(QString::fromUtf8(sub->joinText));
            });
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [sub](const QString &text) {
                const qint64 now = g_clock.nsecsElapsed();
                const Json j = velico::parseJson(text.toUtf8());
                const std::string ev = j.value("event", std::string());
                if (ev == "postgres_changes") {
                    qint64 none = 0;
                    sub->arrival.compare_exchange_strong(none, now);
                    ++sub->events;
                } else if (ev == "system" && j["payload"]["status"] == "ok") {
                    sub->ready = true;
                }
            });
            socket->open(url);
        }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_owner;
};

// Waits (sleeping briefly) until `done()`; false on time-out.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::usleep(50);
    }
    return true;
}

struct Store {
    QString id;
    std::vector<QByteArray> tokens; // one member each
};

struct Result {
    double median = 0, p95 = 0, max = 0;
    size_t samples = 0;
    size_t strays = 0;     // events at subscribers of other stores (none expected)
    qint64 rssKiB = 0;     // the back end's, with every channel open
    qint64 baseRssKiB = 0; // before the channels were opened
};

qint64 residentKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// S stores with P members each (user ids and tokens made in bulk).
std::vector<Store> makeStores(int count, int perStore) {
    auto &be = TestBackend::instance();
    be.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.bench_people (store_id uuid, user_id uuid); TRUNCATE public.bench_people;"
        "WITH s AS (INSERT INTO public.stores (name, store_code) SELECT 'Bench ' || g, 'B' || left(md5(random()::text), 12)"
        "           FROM generate_series(1, %1) g RETURNING id),"
        " u AS (INSERT INTO public.user_accounts (phone) SELECT 'b' || left(md5(random()::text), 20)"
        "       FROM s, generate_series(1, %2) RETURNING id),"
        " pairs AS (SELECT s.id AS store_id, u.id AS user_id FROM"
        "   (SELECT id, row_number() OVER () - 1 AS n FROM s) s JOIN"
        "   (SELECT id, (row_number() OVER () - 1) / %2 AS n FROM u) u ON u.n = s.n),"
        " m AS (INSERT INTO public.store_members (user_id, store_id) SELECT user_id, store_id FROM pairs)"
        " INSERT INTO public.bench_people SELECT store_id, user_id FROM pairs")
                .arg(count)
                .arg(perStore));
    const Json rows = be.query(QStringLiteral("SELECT store_id::text AS store, private.mint_user_token(user_id) AS token"
                                              " FROM public.bench_people ORDER BY store_id"));
    std::vector<Store> stores;
    for (const Json &r : rows) {
        const QString id = QString::fromStdString(r["store"].get<std::string>());
        if (stores.empty() || stores.back().id != id) stores.push_back(Store{id, {}});
        stores.back().tokens.push_back(QByteArray::fromStdString(r["token"].get<std::string>()));
    }
    return stores;
}

Result run(const std::vector<Store> &stores, int rounds) {
    auto &be = TestBackend::instance();
    Result result;
    result.baseRssKiB = residentKiB(be.processId());
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=1.0.0&apikey=%2")
                       .arg(be.port())
                       .arg(QString::fromLatin1(be.anonKey())));
    std::vector<std::vector<std::unique_ptr<Subscriber>>> subs(stores.size());
    std::vector<std::unique_ptr<SocketThread>> threads;
    for (int i = 0; i < 16; ++i) threads.push_back(std::make_unique<SocketThread>());
    int opened = 0;
    for (size_t s = 0; s < stores.size(); ++s) {
        for (const QByteArray &token : stores[s].tokens) {
            auto sub = std::make_unique<Subscriber>();
            sub->topic = QStringLiteral("realtime:bench-%1").arg(opened);
            const Json join{{"topic", sub->topic.toStdString()}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                            {"payload", {{"access_token", token.toStdString()},
                                         {"config", {{"postgres_changes", Json::array({Json{
                                                         {"event", "*"}, {"schema", "public"}, {"table", "bench_items"},
                                                         {"filter", ("store_id=eq." + stores[s].id).toStdString()}}})}}}}}};
            sub->joinText = velico::dumpJson(join);
            threads[size_t(opened++) % threads.size()]->open(sub.get(), url);
            subs[s].push_back(std::move(sub));
        }
    }
    auto allReady = [&] {
        for (const auto &store : subs)
            for (const auto &sub : store)
                if (!sub->ready) return false;
        return true;
    };
    if (!waitFor(allReady, 120000)) throw std::runtime_error("not every channel subscribed");
    QThread::msleep(500);
    result.rssKiB = residentKiB(be.processId());

    std::vector<double> latenciesMs;
    for (int r = 0; r < rounds + 5; ++r) {
        const size_t s = size_t(r) % stores.size();
        for (auto &store : subs)
            for (auto &sub : store) {
                sub->arrival = 0;
                sub->events = 0;
            }
        be.exec(QStringLiteral("INSERT INTO public.bench_items (store_id, name) VALUES ('%1', 'round %2')")
                    .arg(stores[s].id)
                    .arg(r));
        const qint64 committed = g_clock.nsecsElapsed();
        waitFor([&] {
            return std::all_of(subs[s].begin(), subs[s].end(), [](const auto &sub) { return sub->arrival != 0; });
        }, 10000);
        QThread::msleep(5);
        if (r < 5) continue; // warm-up
        for (auto &sub : subs[s])
            if (sub->arrival != 0) latenciesMs.push_back(double(sub->arrival - committed) / 1e6);
        for (size_t o = 0; o < subs.size(); ++o)
            if (o != s)
                for (auto &sub : subs[o]) result.strays += size_t(sub->events.load());
    }
    threads.clear(); // closes the sockets
    result.median = percentile(latenciesMs, 0.5);
    result.p95 = percentile(latenciesMs, 0.95);
    result.max = latenciesMs.empty() ? 0 : *std::max_element(latenciesMs.begin(), latenciesMs.end());
    result.samples = latenciesMs.size();
    return result;
}

int argValue(const QStringList &args, const QString &name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int storeCount = argValue(args, QStringLiteral("--stores"), 200);
    const int perStore = argValue(args, QStringLiteral("--per-store"), 5);
    const int rounds = std::max(10, argValue(args, QStringLiteral("--rounds"), 300));
    g_clock.start();
    auto &be = TestBackend::instance();
    be.exec(QStringLiteral(
        "CREATE TABLE public.bench_items (id uuid PRIMARY KEY DEFAULT gen_random_uuid(),"
        " store_id uuid NOT NULL REFERENCES public.stores (id), name text, qty integer NOT NULL DEFAULT 0,"
        " created_at timestamptz NOT NULL DEFAULT now());"
        "SELECT private.secure_store_table('public.bench_items')"));

    std::printf("## Realtime: committed insert in one store → postgres_changes event at its subscribers (loopback)\n\n");
    std::printf("Machine: %s, %d cores, load average %s at the start. %d rounds per row after 5 warm-up rounds, the "
                "stores in turn; one sample per subscriber of the store and round. Every subscriber is a member of "
                "its store with a token of its own and follows the table with a store_id filter.\n\n",
                qPrintable(cpuModel()), QThread::idealThreadCount(), qPrintable(loadAverage()), rounds);
    std::printf("| stores × subscribers | channels | samples | median (ms) | p95 (ms) | max (ms) | events at other stores "
                "| back end RSS before → with the channels |\n|---|---:|---:|---:|---:|---:|---:|---|\n");
    for (const int count : {1, storeCount}) {
        const std::vector<Store> stores = makeStores(count, perStore);
        const Result r = run(stores, rounds);
        std::printf("| %d × %d | %d | %zu | %.2f | %.2f | %.2f | %zu | %.1f → %.1f MiB |\n", count, perStore,
                    count * perStore, r.samples, r.median, r.p95, r.max, r.strays, double(r.baseRssKiB) / 1024.0,
                    double(r.rssKiB) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
