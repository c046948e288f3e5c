// Faults of the process around the back end: killed mid-write, its PostgreSQL killed under it, stopped with
// SIGTERM while writes are in flight.
#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <csignal>
#include <memory>
#include "World.h"
#include "support/Async.h"

using namespace world;

namespace {

// The writes of these tests go to a table of their own, and one function waits for advisory lock 4243 (held
// by the test) before it writes.
void createWriteTargets() {
    // IF NOT EXISTS and OR REPLACE let each test call this, whatever ran before. The function
    // takes the lock in shared mode: an exclusive holder blocks the writers, but once it lets go
    // they all pass together instead of one after another. The lock belongs to the transaction, so
    // it ends with each write.
    testsupport::TestBackend::instance().exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.t_fault_writes (id uuid PRIMARY KEY,"
        " store_id uuid NOT NULL REFERENCES public.stores (id), code text NOT NULL);"
        "SELECT private.secure_store_table('public.t_fault_writes');"
        "CREATE OR REPLACE FUNCTION public.t_write_after_lock(p_id uuid, p_store uuid, p_code text) RETURNS void"
        " LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_advisory_xact_lock_shared(4243);"
        " INSERT INTO public.t_fault_writes (id, store_id, code) VALUES (p_id, p_store, p_code); END $$"));
}

// Counts each advisory lock request not yet granted on the server, whatever its key. A write still
// waiting for a pool connection has not reached PostgreSQL and is not counted.
int lockWaiters() {
    return testsupport::TestBackend::instance()
        .scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"))
        .toInt();
}

// One write on a connection of its own: a plain insert, or one that waits for the lock.
struct Write {
    // The id is chosen on the client side, so the row can be looked up even when the answer to its
    // insert was lost.
    QString id = testsupport::newUuid();
    // One manager opens only a few parallel connections to a host and queues the rest. With a
    // manager for each write, all twenty requests can be under way at once.
    std::unique_ptr<QNetworkAccessManager> nam = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = nullptr;

    // Only posts the request and returns; the answer arrives while a later wait runs the event
    // loop. It must be called before finished() or status(), as both dereference reply.
    void start(bool waitsForLock, const QString &code) {
        auto &be = testsupport::TestBackend::instance();
        const World &w = World::get();
        const QString path = waitsForLock ? QStringLiteral("/rpc/t_write_after_lock") : QStringLiteral("/t_fault_writes");
        // Both bodies carry the same three values, but the function takes them under its parameter
        // names and the table under its column names.
        const Json body = waitsForLock ? Json{{"p_id", id.toStdString()}, {"p_store", w.s1.toStdString()}, {"p_code", code.toStdString()}}
                                       : Json{{"id", id.toStdString()}, {"store_id", w.s1.toStdString()}, {"code", code.toStdString()}};
        QNetworkRequest req(QUrl(be.restUrl() + path));
        req.setRawHeader("apikey", be.anonKey());
        req.setRawHeader("Authorization", "Bearer " + w.aliceToken);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        reply = nam->post(req, velico::dumpJson(body));
    }
    bool finished() const { return reply->isFinished(); }
    // Gives 0 when the connection broke before any HTTP status arrived, since an unset attribute
    // converts to 0. A lost write thus never looks like a 201 or 204.
    int status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
};

bool allFinished(const std::vector<std::unique_ptr<Write>> &writes) {
    return std::all_of(writes.begin(), writes.end(), [](const auto &w) { return w->finished(); });
}

// Sends the signal and returns only when the process is gone, so the caller may start it again at
// once. The result is 0 on success and -1 when there is no process, the signal could not be sent
// or the process outlives the minute.
int signalBackEnd(int sig) {
    auto &be = testsupport::TestBackend::instance();
    const pid_t pid = pid_t(be.processId());
    // kill() with 0 would signal the test's own process group, and with -1 every process it may
    // reach, so such a pid must not get through.
    if (pid <= 0) return -1;
    const int rc = ::kill(pid, sig);
    if (!testsupport::waitUntil([&] { return !be.isRunning(); }, 60000)) {
        ADD_FAILURE() << "the back end still runs a minute after signal " << sig;
        return -1;
    }
    return rc;
}

} // namespace

TEST(ProcessFault, SigtermAnswersEveryRequestInFlight) {
    World::get();
    createWriteTargets();
    auto &be = testsupport::TestBackend::instance();
    // A session lock belongs to the connection that took it, so the unlock further down has to run
    // on the same one.
    be.exec(QStringLiteral("SELECT pg_advisory_lock(4243)"));
    const QString code = QStringLiteral("TERM-") + testsupport::newUuid().left(8);
    std::vector<std::unique_ptr<Write>> writes;
    for (int i = 0; i < 20; ++i) {
        writes.push_back(std::make_unique<Write>());
        writes.back()->start(true, code);
    }
    // the pool's eight connections wait for the lock; the other twelve requests wait for a connection
    ASSERT_TRUE(testsupport::waitUntil([] { return lockWaiters() >= 8; }));
    // lockWaiters() sees only the writes that hold a connection. This pause gives the other twelve
    // time to reach the back end before the signal.
    testsupport::settle(300);

    const pid_t pid = pid_t(be.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Long enough for an idle process to exit. With the writes still blocked by the lock, the back
    // end must be running after it.
    testsupport::settle(200);
    EXPECT_TRUE(be.isRunning()) << "it waits for its requests";
    // Dropping the exclusive lock lets the blocked writes through, and their connections then
    // serve the twelve that were queued.
    be.exec(QStringLiteral("SELECT pg_advisory_unlock(4243)"));

    ASSERT_TRUE(testsupport::waitUntil([&] { return allFinished(writes); }, 60000));
    // The function returns void, so success is 204 and not the 201 of a plain insert.
    for (const auto &w : writes) EXPECT_EQ(w->status(), 204) << w->reply->errorString().toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !be.isRunning(); }, 60000));

    be.start();
    // The code is unique to this run, so 20 means that each write was stored once, including those
    // that had no connection when the signal came.
    EXPECT_EQ(countRows("t_fault_writes", "code = '" + code + "'"), 20);
}

TEST(ProcessFault, SigkillLosesNothingAcknowledged) {
    World::get();
    createWriteTargets();
    auto &be = testsupport::TestBackend::instance();
    be.exec(QStringLiteral("SELECT pg_advisory_lock(4243)"));
    const QString code = QStringLiteral("KILL-") + testsupport::newUuid().left(8);
    std::vector<std::unique_ptr<Write>> writes;
    for (int i = 0; i < 20; ++i) {
        // With i from 0 to 19, i % 3 == 1 holds for 1, 4, 7, 10, 13, 16 and 19: seven writes wait
        // and thirteen are plain inserts.
        writes.push_back(std::make_unique<Write>());
        // every third one waits for the lock: fewer than the pool's eight connections, so the plain ones get one
        writes.back()->start(i % 3 == 1, code);
    }
    const auto finished = [&] {
        return std::count_if(writes.begin(), writes.end(), [](const auto &w) { return w->finished(); });
    };
    // The kill must hit a mixed state: at least one write blocked inside its transaction and at
    // least five already answered.
    ASSERT_TRUE(testsupport::waitUntil([&] { return lockWaiters() >= 1 && finished() >= 5; }, 60000))
        << "waiting for the lock " << lockWaiters() << ", answered " << finished();

    ASSERT_EQ(signalBackEnd(SIGKILL), 0);
    // Finished includes failed: the kill breaks the open connections, and their replies end with
    // an error.
    ASSERT_TRUE(testsupport::waitUntil([&] { return allFinished(writes); }));
    be.start(); // a normal start on the same data folder

    int acknowledged = 0;
    for (const auto &w : writes) {
        const int rows = countRows("t_fault_writes", "id = '" + w->id + "' AND code = '" + code + "'");
        // Only plain inserts answer 201. Once the client has seen that status, the row must be
        // there after the restart.
        if (w->status() == 201) {
            ++acknowledged;
            EXPECT_EQ(rows, 1) << w->id.toStdString();
        } else {
            // The test holds the lock up to the kill, so no waiting write can have succeeded. A
            // plain insert may have been committed just before its answer was lost, so for an
            // unanswered write both 0 and 1 rows are right.
            EXPECT_NE(w->status(), 204) << "a waiting write was never answered";
            EXPECT_LE(rows, 1);
        }
    }
    // Without this the loop could pass with no acknowledged write at all, as five finished replies
    // may also be five failures.
    EXPECT_GE(acknowledged, 5);
    EXPECT_EQ(Api::user(World::get().aliceToken).get("/t_fault_writes?select=id&limit=1").status, 200);
}

TEST(ProcessFault, KilledPostgresIsRestartedAndNothingAnswers500) {
    const World &w = World::get();
    createWriteTargets();
    auto &be = testsupport::TestBackend::instance();
    // Commits do not wait for the log here (synchronous_commit=off): flush them before the kill.
    be.exec(QStringLiteral("CHECKPOINT"));
    // The first line of postmaster.pid is the process id of the main PostgreSQL process.
    QFile pidFile(be.dataDir() + QStringLiteral("/pg/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toLongLong());
    ASSERT_GT(postmaster, 0);
    ASSERT_EQ(::kill(postmaster, SIGKILL), 0);

    const Api alice = Api::user(w.aliceToken);
    const QByteArray storageUrl = be.baseUrl().toUtf8() + "/storage/v1/bucket";
    int restOk = 0, storageOk = 0, unavailable = 0;
    // Asks REST and storage in turn until each has answered 200 three times running. A 503 sets
    // that count back to 0: after 200, 200, 503 it takes three more good answers.
    const bool back = testsupport::waitUntil([&] {
        const auto rest = alice.get("/t_products?select=id&limit=1");
        const auto storage = testsupport::httpRequest("GET", storageUrl, {{"Authorization", "Bearer " + w.aliceToken}});
        for (const HttpResult *r : {&rest, &storage}) {
            // While PostgreSQL is down 503 is a fair answer. Any other status but 200 fails the
            // test, yet the loop goes on and shows whether service returns.
            EXPECT_TRUE(r->status == 200 || r->status == 503) << r->status << " " << r->body.constData();
            if (r->status == 503) ++unavailable;
            // no error tells where the data folder or its socket are
            EXPECT_FALSE(r->body.contains(be.dataDir().toUtf8())) << r->body.constData();
            EXPECT_FALSE(r->body.contains(".s.PGSQL")) << r->body.constData();
            EXPECT_FALSE(r->body.contains("/tmp/")) << r->body.constData();
        }
        restOk = rest.status == 200 ? restOk + 1 : 0;
        storageOk = storage.status == 200 ? storageOk + 1 : 0;
        return restOk >= 3 && storageOk >= 3;
    }, 30000);
    EXPECT_TRUE(back) << "still unavailable after 30 s";
    // Only PostgreSQL was killed; the back end has to live through it and not be restarted itself.
    EXPECT_TRUE(be.isRunning());
    // writes go through again
    const auto wrote = alice.post("/t_fault_writes", R"({"id":")" + testsupport::newUuid().toUtf8() + R"(","store_id":")" +
                                                  w.s1.toUtf8() + R"(","code":"AFTER-PG"})");
    EXPECT_EQ(wrote.status, 201) << wrote.body.constData();
    // Recorded and not asserted, because a quick recovery may leave few 503 answers or none.
    RecordProperty("unavailable_answers", unavailable);
    be.restart(); // a fresh superuser connection for the tests that follow
}
