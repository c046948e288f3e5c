// bench_realtime: time from a committed insert to the postgres_changes event on every subscriber, for 1 and 20
// subscribers on loopback. Starts a throw-away back end (tests/support/TestBackend) and prints a Markdown
// section for bench/RESULTS.md.
//
//   build/bin/bench_realtime [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <velico/Json.h>
#include "support/Async.h"
#include "support/TestBackend.h"
#include "common/Stats.h"

using testsupport::TestBackend;

namespace {

using bench::cpuModel;
using bench::percentile;

QElapsedTimer g_clock;

struct Subscriber {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QString topic;
    bool ready = false;
    std::vector<qint64> arrivals; // ns of each change event
};

struct Result {
    double median, p95, max;
    size_t samples;
};

Result run(int subscribers, int rounds, const QString &store, const std::vector<QByteArray> &tokens) {
    auto &be = TestBackend::instance();
    std::vector<std::unique_ptr<Subscriber>> subs;
    for (int i = 0; i < subscribers; ++i) {
        auto s = std::make_unique<Subscriber>();
        Subscriber *raw = s.get();
        s->topic = QStringLiteral("realtime:bench-%1-%2").arg(subscribers).arg(i);
        QObject::connect(s->socket.get(), &QWebSocket::textMessageReceived, [raw](const QString &text) {
            const qint64 now = g_clock.nsecsElapsed();
            const Json j = velico::parseJson(text.toUtf8());
            const std::string ev = j.value("event", std::string());
            if (ev == "postgres_changes") raw->arrivals.push_back(now);
            else if (ev == "system" && j["payload"]["status"] == "ok") raw->ready = true;
        });
        s->socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=1.0.0&apikey=%2")
                                 .arg(be.port())
                                 .arg(QString::fromLatin1(be.anonKey()))));
        subs.push_back(std::move(s));
    }
    testsupport::waitUntil([&] {
        return std::all_of(subs.begin(), subs.end(), [](const auto &s) { return s->socket->state() == QAbstractSocket::ConnectedState; });
    }, 30000);
    for (size_t i = 0; i < subs.size(); ++i) {
        auto &s = subs[i];
        const QByteArray &token = tokens[i % tokens.size()];
        const Json join{{"topic", s->topic.toStdString()}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                        {"payload", {{"access_token", token.toStdString()},
                                     {"config", {{"postgres_changes", Json::array({Json{{"event", "*"}, {"schema", "public"},
                                                                                        {"table", "bench_items"},
                                                                                        {"filter", ("store_id=eq." + store).toStdString()}}})}}}}}};
        s->socket->sendTextMessage(QString::fromUtf8(velico::dumpJson(join)));
    }
    testsupport::waitUntil([&] { return std::all_of(subs.begin(), subs.end(), [](const auto &s) { return s->ready; }); }, 30000);

    std::vector<double> latenciesMs;
    for (int r = 0; r < rounds + 5; ++r) {
        for (auto &s : subs) s->arrivals.clear();
        be.exec(QStringLiteral("INSERT INTO public.bench_items (store_id, name) VALUES ('%1', 'round %2')").arg(store).arg(r));
        const qint64 committed = g_clock.nsecsElapsed();
        testsupport::waitUntil([&] {
            return std::all_of(subs.begin(), subs.end(), [](const auto &s) { return !s->arrivals.empty(); });
        }, 10000);
        if (r < 5) continue; // warm-up
        for (auto &s : subs)
            if (!s->arrivals.empty()) latenciesMs.push_back(double(s->arrivals.front() - committed) / 1e6);
        QThread::msleep(5);
    }
    for (auto &s : subs) s->socket->close();
    testsupport::settle(200);
    return Result{percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.95),
                  *std::max_element(latenciesMs.begin(), latenciesMs.end()), latenciesMs.size()};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    g_clock.start();
    auto &be = TestBackend::instance();
    const QString owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString store = QUuid::createUuid().toString(QUuid::WithoutBraces);
    be.exec(QStringLiteral(
                "CREATE TABLE public.bench_items (id uuid PRIMARY KEY DEFAULT gen_random_uuid(),"
                " store_id uuid NOT NULL REFERENCES public.stores (id), name text, qty integer NOT NULL DEFAULT 0,"
                " created_at timestamptz NOT NULL DEFAULT now());"
                "SELECT private.secure_store_table('public.bench_items');"
                "INSERT INTO public.user_accounts (id, phone) VALUES ('%1', 'bench');"
                "INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES ('%2', 'Bench', 'BENCH', '%1');"
                "INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES ('%1', '%2', 'owner', true)")
                .arg(owner, store));
    // Twenty members, each with a token of their own: every subscriber is checked separately.
    std::vector<QByteArray> tokens{be.mintUserToken(owner)};
    for (int i = 1; i < 20; ++i) {
        const QString user = QUuid::createUuid().toString(QUuid::WithoutBraces);
        be.exec(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ('%1', 'bench-%2');"
                               "INSERT INTO public.store_members (user_id, store_id) VALUES ('%1', '%3')")
                    .arg(user).arg(i).arg(store));
        tokens.push_back(be.mintUserToken(user));
    }

    std::printf("## Realtime: committed insert → postgres_changes event (loopback)\n\n");
    std::printf("Machine: %s, %d cores. %d rounds per row (after 5 warm-up rounds); one sample per subscriber and "
                "round; every subscriber is a different member of the store, checked under row security with its own token, "
                "and subscribes with a store_id filter.\n\n",
                qPrintable(cpuModel()), QThread::idealThreadCount(), rounds);
    std::printf("| subscribers | samples | median (ms) | p95 (ms) | max (ms) |\n|---:|---:|---:|---:|---:|\n");
    for (int n : {1, 20}) {
        const Result r = run(n, rounds, store, tokens);
        std::printf("| %d | %zu | %.2f | %.2f | %.2f |\n", n, r.samples, r.median, r.p95, r.max);
        std::fflush(stdout);
    }
    return 0;
}
