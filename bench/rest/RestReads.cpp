// bench_rest: (a) one single-row REST read against the same SELECT over libpq, as a ratio of medians taken in one
// run; (b) REST reads per second with 1, 8 and 32 concurrent clients (keep-alive connections, one thread each).
// Starts a throw-away back end (tests/support/TestBackend) and prints a Markdown section for bench/RESULTS.md.
//
//   build/bin/bench_rest [requests] [seconds] [back-end arguments…]
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include "support/TestBackend.h"
#include "common/Stats.h"

using testsupport::TestBackend;
using Clock = std::chrono::steady_clock;

namespace {

using bench::cpuModel;
using bench::loadAverage;
using bench::percentile;

// The clock is steady, so a change of the system time cannot distort a sample. Fractions are kept:
// 1,500 µs gives 1.5.
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One keep-alive HTTP/1.1 connection to the back end; get() returns the status code.
class HttpConnection {
public:
    // The request is complete HTTP text, kept for the life of the connection and sent again
    // unchanged by every get().
    HttpConnection(quint16 port, std::string request) : m_request(std::move(request)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect to the back end");
        // Without this the kernel may hold back a small segment until earlier data is
        // acknowledged, and that wait would show up in the latencies.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~HttpConnection() { ::close(m_fd); }
    // A copy would hold the same descriptor and close it a second time.
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Sends the stored request and reads exactly one response, body included, so that the next
    // call starts at the beginning of a new one. Every response must carry a Content-Length;
    // chunked bodies are not handled.
    int get() {
        for (size_t sent = 0; sent < m_request.size();) {
            // send() may take only part of the request, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error return, where a SIGPIPE would end the process.
            const ssize_t n = ::send(m_fd, m_request.data() + sent, m_request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            sent += size_t(n);
        }
        m_buffer.clear();
        size_t headerEnd = std::string::npos;
        size_t total = 0;
        char chunk[16384];
        while (true) {
            // Until the blank line after the headers has arrived, the length of the response is
            // unknown and total stays 0. Once found, both values are fixed for the rest of the
            // response.
            if (headerEnd == std::string::npos) {
                headerEnd = m_buffer.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    // The leading line break ties the match to the start of a header line. The
                    // needle is 17 characters long, so the number starts at at + 17; stoul skips
                    // the space before it and stops at the line end. With headerEnd 120 and a
                    // length of 310, total is 120 + 4 + 310 = 434.
                    const size_t at = lowerFind("\r\ncontent-length:");
                    if (at == std::string::npos) throw std::runtime_error("response without Content-Length");
                    total = headerEnd + 4 + std::stoul(m_buffer.substr(at + 17, 20));
                }
            }
            // The test comes before recv(), which would otherwise block on a kept-alive connection
            // after the whole response has arrived.
            if (headerEnd != std::string::npos && m_buffer.size() >= total) break;
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) throw std::runtime_error("connection closed");
            m_buffer.append(chunk, size_t(n));
        }
        // "HTTP/1.1 " takes nine characters, so the three digits of the status start at index 9.
        return std::stoi(m_buffer.substr(9, 3));
    }

private:
    // Header names may come in any case. The lowered copy has the same length as m_buffer, so a
    // position found in it is valid there too. The unsigned char parameter matters because
    // tolower() is undefined for negative values.
    size_t lowerFind(const char *needle) const {
        std::string lower = m_buffer;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return lower.find(needle);
    }

    int m_fd = -1;
    std::string m_request;
    std::string m_buffer;
};

struct Latency {
    double median, p95;
};

Latency latencyOf(const std::vector<double> &ms) { return {percentile(ms, 0.5), percentile(ms, 0.95)}; }

// The statement a REST read of one row runs (as the back end builds it), and the settings every REST request
// publishes before it.
const char *kSelect =
    "SELECT NULL::bigint AS pgrst_total, pg_catalog.count(pgrst_t) AS pgrst_page,"
    " coalesce(pg_catalog.json_agg(pgrst_t), '[]'::json)::text AS pgrst_body, NULL::bigint AS pgrst_inserted"
    " FROM (SELECT \"bench_items\".\"id\" AS \"id\", \"bench_items\".\"store_id\" AS \"store_id\","
    " \"bench_items\".\"name\" AS \"name\", \"bench_items\".\"qty\" AS \"qty\","
    " \"bench_items\".\"created_at\" AS \"created_at\" FROM \"public\".\"bench_items\" AS \"bench_items\""
    " WHERE (\"bench_items\".\"id\" = $1) LIMIT 1000) AS pgrst_t";
// The last argument of each set_config makes the setting local to the transaction, so these apply
// to the SELECT only if both run in the same one. $2 serves twice, as the database role and as the
// role claim, which leaves eight parameters for nine settings.
const char *kSettings =
    "SELECT set_config('search_path', $1, true), set_config('role', $2, true),"
    " set_config('request.jwt.claims', $3, true), set_config('request.jwt.claim.role', $2, true),"
    " set_config('request.jwt.claim.sub', coalesce($4, ''), true), set_config('request.method', $5, true),"
    " set_config('request.path', $6, true), set_config('request.headers', $7, true),"
    " set_config('transaction_read_only', $8, true)";

// What the back end publishes for the REST read: the token's claims and the request's headers.
struct RequestSettings {
    // Claims and headers are JSON text and sub is the user's id. read() hands them to libpq as
    // zero-terminated strings, which QByteArray's constData() provides.
    QByteArray claims, sub, headers;
};

enum class LibpqPath {
    Bare,      // the SELECT alone
    FourTrips, // BEGIN, settings, SELECT, COMMIT one after another (how every REST request ran before)
    Pipeline,  // settings and SELECT as one pipeline (one implicit transaction), both prepared: what the back end sends
};

// One libpq connection running the SELECT a REST read runs, one way.
class LibpqReader {
public:
    // The path is fixed for the life of the reader. Preparing happens here, outside the timed
    // reads, and only for Pipeline; the other two send their SQL text with every read.
    LibpqReader(const QByteArray &conninfo, const RequestSettings &settings, const QString &id, LibpqPath path)
        : m_settings(settings), m_id(id.toUtf8()), m_path(path) {
        m_db = PQconnectdb(conninfo.constData());
        if (PQstatus(m_db) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(m_db));
        if (path == LibpqPath::Pipeline) {
            // The numbers are the parameter counts of the two statements, eight and one. With no
            // types given, the server infers them.
            check(PQprepare(m_db, "bench_settings", kSettings, 8, nullptr));
            check(PQprepare(m_db, "bench_select", kSelect, 1, nullptr));
        }
    }
    ~LibpqReader() { PQfinish(m_db); }
    LibpqReader(const LibpqReader &) = delete;
    LibpqReader &operator=(const LibpqReader &) = delete;

    // Runs one read and drops what it returns; only the status of each statement is checked.
    void read() {
        // The order must match $1 to $8 in kSettings. The pointers refer to members, which stay
        // unchanged while the call runs.
        const char *settings[] = {"public, extensions", "authenticated", m_settings.claims.constData(),
                                  m_settings.sub.constData(), "GET", "/bench_items", m_settings.headers.constData(),
                                  "on"};
        const char *values[] = {m_id.constData()};
        auto run = [&](const char *sql, int n, const char *const *params) {
            check(PQexecParams(m_db, sql, n, nullptr, params, nullptr, nullptr, 0));
        };
        if (m_path == LibpqPath::Bare) {
            run(kSelect, 1, values);
        } else if (m_path == LibpqPath::FourTrips) {
            // Each run() waits for its result before the next statement is sent, which is what
            // makes four round trips. The explicit transaction keeps the settings in force for the
            // SELECT, and COMMIT ends them.
            run("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY", 0, nullptr);
            run(kSettings, 8, settings);
            run(kSelect, 1, values);
            run("COMMIT", 0, nullptr);
        } else {
            // Both statements are queued before any result is read, and the single sync after them
            // closes one implicit transaction. A sync between them would end the settings before
            // the SELECT ran.
            PQenterPipelineMode(m_db);
            PQsendQueryPrepared(m_db, "bench_settings", 8, settings, nullptr, nullptr, 0);
            PQsendQueryPrepared(m_db, "bench_select", 1, values, nullptr, nullptr, 0);
            PQpipelineSync(m_db);
            // In pipeline mode each query's results end with a null, which has to be consumed
            // before the next query's results can be reached. The inner loop does that.
            for (int q = 0; q < 2; ++q) {
                check(PQgetResult(m_db));
                while (PGresult *more = PQgetResult(m_db)) PQclear(more);
            }
            // After the two queries comes one result for the sync itself. It has to be taken as
            // well, since libpq refuses to leave pipeline mode while results are pending.
            PGresult *sync = PQgetResult(m_db);
            const bool synced = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
            PQclear(sync);
            if (!synced || !PQexitPipelineMode(m_db)) throw std::runtime_error("pipeline out of step");
        }
    }

private:
    // Takes over the result and frees it on success and failure alike, so the status is read
    // first. SELECTs give PGRES_TUPLES_OK; BEGIN, COMMIT and the preparations give
    // PGRES_COMMAND_OK. A null result counts as a fatal error and throws.
    void check(PGresult *r) {
        const ExecStatusType s = PQresultStatus(r);
        PQclear(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(m_db));
    }

    PGconn *m_db = nullptr;
    RequestSettings m_settings;
    QByteArray m_id;
    LibpqPath m_path;
};

// The five paths: in turns (one read of each per round, so that the machine's load, which moves from second to
// second, weighs on all of them alike; every read then finds its processes idle), or in blocks (all reads of one
// path in a row, its processes kept busy).
struct Latencies {
    // measure() fills these by position, so a change of their order has to be made there too.
    Latency rest, http, plain, fourTrips, pipeline;
    double pairedRatio = 0; // in turns: median over rounds of REST / pipeline
};

Latencies measure(bool inTurns, quint16 port, const std::string &restRequest, const std::string &httpRequest,
                  const QByteArray &adminInfo, const QByteArray &poolInfo, const RequestSettings &settings,
                  const QString &row, int requests) {
    // Every connection is opened before the first timing, so connecting and preparing are in no
    // sample. Each call of measure() opens its own set.
    HttpConnection rest(port, restRequest);
    HttpConnection http(port, httpRequest);
    // This reader logs in with the admin connection string and publishes no settings; the two
    // below use the pool's login.
    LibpqReader plain(adminInfo, settings, row, LibpqPath::Bare);
    LibpqReader fourTrips(poolInfo, settings, row, LibpqPath::FourTrips);
    LibpqReader pipeline(poolInfo, settings, row, LibpqPath::Pipeline);
    // REST and the pipeline stand next to each other, so in turns the two reads behind the paired
    // ratio follow one another directly. The positions are used as indexes into ms further down.
    const std::vector<std::function<void()>> paths = {
        [&] {
            if (rest.get() != 200) throw std::runtime_error("REST read failed");
        },
        [&] { pipeline.read(); },
        [&] {
            // Here the refusal is the expected answer; any other status means that the exchange
            // measured is not the intended one.
            if (http.get() != 401) throw std::runtime_error("the refusal did not come");
        },
        [&] { plain.read(); },
        [&] { fourTrips.read(); },
    };
    std::vector<std::vector<double>> ms(paths.size());
    auto timed = [](const std::function<void()> &read) {
        const auto t = Clock::now();
        read();
        return msSince(t);
    };
    if (inTurns) {
        // The first 50 rounds are run but not kept: with 2000 requests each path does 2050 reads
        // and stores 2000 samples.
        for (int i = 0; i < requests + 50; ++i)
            for (size_t p = 0; p < paths.size(); ++p) {
                const double t = timed(paths[p]);
                if (i >= 50) ms[p].push_back(t);
            }
    } else {
        for (size_t p = 0; p < paths.size(); ++p)
            for (int i = 0; i < requests + 50; ++i) {
                const double t = timed(paths[p]);
                if (i >= 50) ms[p].push_back(t);
            }
    }
    // The indexes follow the order of paths, not that of the fields: 0 REST, 2 HTTP, 3 plain, 4
    // four trips, 1 pipeline.
    Latencies l{latencyOf(ms[0]), latencyOf(ms[2]), latencyOf(ms[3]), latencyOf(ms[4]), latencyOf(ms[1])};
    if (inTurns) {
        // Sample i of both paths comes from the same round, so a slow moment tends to weigh on
        // both sides of the division. A round with 0.30 ms and 0.20 ms gives 1.5. In blocks the
        // samples are not paired like this and pairedRatio stays 0.
        std::vector<double> ratios;
        for (size_t i = 0; i < ms[0].size(); ++i) ratios.push_back(ms[0][i] / ms[1][i]);
        l.pairedRatio = percentile(ratios, 0.5);
    }
    return l;
}

// Throws if any client failed, so a rate is returned only when every read was answered with 200.
double readsPerSecond(quint16 port, const std::string &request, int clients, double seconds) {
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // An exception that left a thread function would end the whole process, so a failure
            // is carried out through the flag.
            try {
                HttpConnection http(port, request);
                // A read begun just before the deadline still finishes and counts. The rate is
                // therefore divided by the time measured after the joins, not by the seconds asked
                // for.
                while (Clock::now() < until) {
                    if (http.get() != 200) failed = true;
                    ++done;
                }
            } catch (const std::exception &) {
                failed = true;
            }
        });
    // The threads use this function's locals by reference, so all of them must have ended before
    // it returns or throws.
    for (auto &t : threads) t.join();
    if (failed) throw std::runtime_error("a concurrent REST read failed");
    return double(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the lower bound turns into 100 reads. The
    // seconds are likewise held to at least 1.
    const int requests = argc > 1 ? std::max(100, atoi(argv[1])) : 2000;
    const double seconds = argc > 2 ? std::max(1.0, atof(argv[2])) : 5.0;
    // Further arguments go to the back end (e.g. --pool-size 32).
    QStringList backendArgs;
    for (int i = 3; i < argc; ++i) backendArgs << QString::fromLocal8Bit(argv[i]);
    // The arguments have to be set before the first instance() call, which is the next line.
    TestBackend::setExtraArguments(backendArgs);
    auto &be = TestBackend::instance();
    // The ids are chosen here, not by the database, so that the SQL, the token and the request can
    // all name them.
    const QString owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString store = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString row = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Of the 1000 rows only the first gets the known id; the others get random ones. The table is
    // new to the running REST service, so the final NOTIFY asks it to reload its schema.
    be.exec(QStringLiteral(
                "CREATE TABLE public.bench_items (id uuid PRIMARY KEY DEFAULT gen_random_uuid(),"
                " store_id uuid NOT NULL REFERENCES public.stores (id), name text, qty integer NOT NULL DEFAULT 0,"
                " created_at timestamptz NOT NULL DEFAULT now());"
                "SELECT private.secure_store_table('public.bench_items');"
                "INSERT INTO public.user_accounts (id, phone) VALUES ('%1', 'bench');"
                "INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES ('%2', 'Bench', 'BENCH', '%1');"
                "INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES ('%1', '%2', 'owner', true);"
                "INSERT INTO public.bench_items (id, store_id, name, qty)"
                " SELECT CASE WHEN g = 1 THEN '%3'::uuid ELSE gen_random_uuid() END, '%2', 'Món ' || g, g"
                " FROM generate_series(1, 1000) g;"
                "NOTIFY pgrst, 'reload schema'")
                .arg(owner, store, row));
    QThread::msleep(500); // the schema reload
    const QByteArray token = be.mintUserToken(owner);
    // The five columns are those of kSelect, so both sides fetch the same row content. HTTP/1.1
    // keeps the connection open by default, so no header asks for it.
    const std::string request =
        "GET /rest/v1/bench_items?select=id,store_id,name,qty,created_at&id=eq." + row.toStdString() +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\napikey: " + be.anonKey().toStdString() +
        "\r\nAuthorization: Bearer " + token.toStdString() + "\r\n\r\n";
    QFile infoFile(be.dataDir() + QStringLiteral("/admin_conninfo"));
    if (!infoFile.open(QIODevice::ReadOnly)) throw std::runtime_error("no admin_conninfo");
    const QByteArray conninfo = infoFile.readAll().trimmed();
    // The secured reads log in as the back end's pool does.
    QFile passwordFile(be.dataDir() + QStringLiteral("/authenticator_password"));
    if (!passwordFile.open(QIODevice::ReadOnly)) throw std::runtime_error("no authenticator_password");
    QByteArray poolInfo;
    // Keeps everything but the login: "host=/tmp port=5433 user=x password=y" leaves "host=/tmp
    // port=5433 ". The trailing space separates it from the user added next. The split relies on
    // values without spaces.
    for (const QByteArray &pair : conninfo.split(' '))
        if (!pair.startsWith("user=") && !pair.startsWith("password=") && !pair.isEmpty()) poolInfo += pair + ' ';
    poolInfo += "user=authenticator password=" + passwordFile.readAll().trimmed();

    // The settings the back end publishes for this read: the token's claims, the request's headers.
    RequestSettings settings;
    // A JWT is three parts joined by dots, and the middle one holds the claims as unpadded
    // base64url JSON. Decoding it gives the text to publish.
    settings.claims = QByteArray::fromBase64(token.split('.').value(1),
                                             QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    settings.sub = owner.toUtf8();
    settings.headers = R"({"host":"127.0.0.1","accept":"application/json","apikey":")" + be.anonKey() +
                       R"(","authorization":"Bearer )" + token + R"(","x-real-ip":"127.0.0.1"})";

    // The HTTP exchange alone: the same read without its API key, refused on the request thread before the
    // database (what any REST answer costs at least).
    std::string refusedRequest = request;
    // Cuts from "apikey: " through the end of that line. The search for the line break starts at
    // the header, because earlier lines end the same way, and the 2 added covers the break itself.
    refusedRequest.erase(refusedRequest.find("apikey: "), refusedRequest.find("\r\n", refusedRequest.find("apikey: ")) -
                                                              refusedRequest.find("apikey: ") + 2);
    const Latencies blocks = measure(false, be.port(), request, refusedRequest, conninfo, poolInfo, settings, row, requests);
    const Latencies turns = measure(true, be.port(), request, refusedRequest, conninfo, poolInfo, settings, row, requests);

    std::printf("## REST: single-row read against the same SELECT over libpq (loopback)\n\n");
    std::printf("Machine: %s, %d cores, load average %s. %d reads per path after 50 warm-up reads, first in blocks "
                "(each path's reads in a row), then in turns (one read of each path per round); one keep-alive "
                "connection each; a table secured with secure_store_table holding 1000 rows, read by primary key as "
                "the store's owner. The libpq rows run the statement the back end builds for this read; the secured "
                "ones log in as the back end's pool does and publish the same claims and headers.\n\n",
                qPrintable(cpuModel()), QThread::idealThreadCount(), qPrintable(loadAverage()), requests);
    std::printf("| path (median / p95 ms) | in blocks | in turns |\n|---|---:|---:|\n");
    // Takes one path's result from both runs, blocks first, to match the column heads.
    auto row2 = [](const char *name, const Latency &a, const Latency &b) {
        std::printf("| %s | %.3f / %.3f | %.3f / %.3f |\n", name, a.median, a.p95, b.median, b.p95);
    };
    row2("REST `GET /rest/v1/bench_items?id=eq.…`", blocks.rest, turns.rest);
    row2("HTTP alone (the same read without its API key: 401 from the request thread, no database)", blocks.http,
         turns.http);
    row2("libpq, the SELECT alone (unix socket)", blocks.plain, turns.plain);
    row2("libpq, the SELECT as the user: BEGIN, settings, SELECT, COMMIT one after another", blocks.fourTrips,
         turns.fourTrips);
    row2("libpq, settings and SELECT as one pipeline, prepared (what the back end sends)", blocks.pipeline,
         turns.pipeline);
    // A ratio above 1 means that REST is slower than the libpq path it is divided by.
    for (const auto &[name, l] : {std::pair{"in blocks", blocks}, std::pair{"in turns", turns}})
        std::printf("\nRatios of medians %s: REST / the SELECT alone **%.2f×**; REST / the secured SELECT as one "
                    "pipeline **%.2f×**; REST / the secured SELECT in four round trips %.2f×.",
                    name, l.rest.median / l.plain.median, l.rest.median / l.pipeline.median,
                    l.rest.median / l.fourTrips.median);
    // Only the run in turns fills pairedRatio, so only its value is printed.
    std::printf(" In turns, the median of each round's own REST / pipeline ratio: %.2f×.\n\n", turns.pairedRatio);
    std::fflush(stdout);

    std::printf("## REST: reads per second with concurrent clients (loopback)\n\n");
    std::printf("Each client is a thread with its own keep-alive connection reading the same row for %.0f s.\n\n",
                seconds);
    std::printf("| clients | reads/s |\n|---:|---:|\n");
    // Each count is a run of its own with new connections, so the three take about 15 s at the
    // default of 5 s. Flushing shows each row as soon as it is ready.
    for (int clients : {1, 8, 32}) {
        std::printf("| %d | %.0f |\n", clients, readsPerSecond(be.port(), request, clients, seconds));
        std::fflush(stdout);
    }
    return 0;
}
