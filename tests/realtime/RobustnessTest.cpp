// Sockets that die, a back end that restarts, and clients that stop reading: no state is left behind and the
// others are served.
#include <gtest/gtest.h>
#include <QFile>
#include <QTcpSocket>
#include <csignal>
#include <QTimer>
#include <QUuid>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/Async.h"
#include "support/HttpClient.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// Asks the running server for its counters. An answer other than 200 becomes a null Json, so a
// failed request can be told from real counters by is_object().
Json stats() {
    auto &be = TestBackend::instance();
    const auto r = testsupport::httpRequest("GET", (be.baseUrl() + QStringLiteral("/realtime/v1/api/stats")).toUtf8(),
                                            {{"apikey", be.serviceKey()}, {"Authorization", "Bearer " + be.serviceKey()}});
    return r.status == 200 ? r.json() : Json();
}

// A failed stats request yields a null Json; is_object() then ends the chain with false, so a
// server that does not answer is not mistaken for an empty one and a surrounding waitUntil asks
// again.
bool serverIsEmpty() {
    const Json s = stats();
    return s.is_object() && s["connections"] == 0 && s["channels"] == 0 && s["subscriptions"] == 0 &&
           s["topics"] == 0 && s["pending_joins"] == 0;
}

// A websocket client by hand that writes frames but never reads what the server sends.
class StalledClient {
public:
    // Does the upgrade handshake over plain TCP, because QWebSocket would read incoming frames by
    // itself. True once the server has answered 101; from then on the timer keeps sending while
    // replies pile up.
    bool open() {
        auto &be = TestBackend::instance();
        m_socket.connectToHost(QHostAddress::LocalHost, be.port());
        if (!m_socket.waitForConnected(5000)) return false;
        m_socket.write("GET /realtime/v1/websocket?vsn=1.0.0&apikey=" + be.anonKey() +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // Each wait for more data gets its own 5 s. If nothing comes, head stays empty and the 101
        // check below returns false.
        QByteArray head;
        while (!head.contains("\r\n\r\n") && m_socket.waitForReadyRead(5000)) head += m_socket.readAll();
        if (!head.startsWith("HTTP/1.1 101")) return false;
        // With a limit of 1, Qt takes at most one unread byte from the system. The rest stays in
        // the kernel's receive buffer until TCP stops the server from sending more.
        m_socket.setReadBufferSize(1); // from here on nothing is read
        // Heartbeats keep this client from counting as silent: the test server closes idle sockets
        // after 8 s, and a closed socket would no longer be a stalled subscriber.
        m_heartbeat.setInterval(500);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            sendText(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})");
        });
        m_heartbeat.start();
        return true;
    }
    // One masked text frame.
    void sendText(const QByteArray &text) {
        // The first byte, 0x81, marks a final text frame; the second holds the mask bit and the
        // length. The 63-byte heartbeat gets 0xBF (0x80 | 63). From 126 bytes on, the marker 126
        // is followed by two length bytes, high byte first: 300 bytes give 0xFE 0x01 0x2C. Texts
        // must not exceed 65535 bytes.
        QByteArray frame;
        frame.append(char(0x81));
        if (text.size() < 126) {
            frame.append(char(0x80 | text.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((text.size() >> 8) & 0xff));
            frame.append(char(text.size() & 0xff));
        }
        // The websocket protocol requires clients to mask their frames, but the key may be any
        // four bytes. Byte i is XORed with mask[i % 4], so a leading '{' (0x7B) goes out as 0x6A.
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < text.size(); ++i) frame.append(char(text[i] ^ mask[i % 4]));
        m_socket.write(frame);
        m_socket.flush();
    }

private:
    QTcpSocket m_socket;
    // Declared after m_socket and therefore destroyed before it, so no tick can write to a socket
    // that is gone.
    QTimer m_heartbeat;
};

// A new random topic on each call keeps the frames of one subscription apart from those of another
// test or an earlier join.
QString itemsTopic() { return QStringLiteral("realtime:robust-") + QUuid::createUuid().toString(QUuid::Id128).left(10); }

// Kills the test back end's PostgreSQL server (its postmaster).
void killPostgres() {
    auto &be = TestBackend::instance();
    // The tests' rows are committed without waiting for the log (synchronous_commit=off): flush them first.
    be.exec(QStringLiteral("CHECKPOINT"));
    // PostgreSQL writes the postmaster's process id on the first line of this file.
    QFile pidFile(be.dataDir() + QStringLiteral("/pg/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    // SIGKILL leaves the postmaster no chance to shut down in order or to end its child processes,
    // which is what the test with the stopped feed process builds on.
    ASSERT_EQ(::kill(pid_t(pidFile.readLine().trimmed().toLongLong()), SIGKILL), 0);
}

// Once the back end has started its server again, a new subscription follows changes (written through REST,
// since the test's own database connection went with the old server).
bool newSubscriptionsHearChanges(RtClient &c) {
    // Repeats the whole round of read, join, insert and wait until one insert is heard or 30 s
    // have passed. Each round that gets as far as the POST may add another row with the same name.
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const QString again = itemsTopic();
    const QByteArray auth = "Bearer " + w.aliceToken;
    return testsupport::waitUntil([&] {
        // The read is a quick probe that comes before the join: subscribeItems may wait up to 30 s
        // for each of its two answers, so a join made while the database is away could use up all
        // the time in one round.
        const auto read = testsupport::httpRequest("GET", (be.restUrl() + QStringLiteral("/rt_items?select=id&limit=1")).toUtf8(),
                                                   {{"apikey", be.anonKey()}, {"Authorization", auth}});
        if (read.status != 200 || !subscribeItems(c, again, w.aliceToken, w.s1)) return false;
        const auto r = testsupport::httpRequest(
            "POST", (be.restUrl() + QStringLiteral("/rt_items")).toUtf8(),
            {{"apikey", be.anonKey()}, {"Authorization", auth}, {"Content-Type", "application/json"}},
            R"({"store_id":")" + w.s1.toUtf8() + R"(","name":"after postgres came back"})");
        // One second is enough to wait here, since a change that is not heard only leads to
        // another round.
        return r.status == 201 && bool(c.next(change(again, QStringLiteral("INSERT")), 1000));
    }, 30000);
}

} // namespace

TEST(RealtimeRobustness, StatsAreForTheServiceKeyOnly) {
    auto &be = TestBackend::instance();
    const auto anon = testsupport::httpRequest("GET", (be.baseUrl() + QStringLiteral("/realtime/v1/api/stats")).toUtf8(),
                                               {{"apikey", be.anonKey()}});
    EXPECT_EQ(anon.status, 403);
    // Shows that the address does answer the service key, so the 403 above is about the key and
    // not about a missing route.
    EXPECT_TRUE(stats().is_object());
}

TEST(RealtimeRobustness, KilledSocketsLeaveNothingBehind) {
    const RtWorld &w = RtWorld::get();
    // The counters cover the whole server. Connections of earlier tests must be gone before the
    // exact counts below mean anything, and the server may notice a dropped socket late.
    ASSERT_TRUE(testsupport::waitUntil(serverIsEmpty)) << stats().dump();
    {
        std::vector<std::unique_ptr<RtClient>> clients;
        for (int i = 0; i < 5; ++i) {
            clients.push_back(std::make_unique<RtClient>());
            ASSERT_TRUE(clients.back()->open());
            // Each client joins one topic with a change binding and one without, so five clients
            // make five subscriptions.
            ASSERT_TRUE(subscribeItems(*clients.back(), itemsTopic(), w.aliceToken, w.s1));
            ASSERT_EQ(clients.back()->join(QStringLiteral("realtime:staff_sync_") + w.s1, {}, w.aliceToken)["status"], "ok");
        }
        // A join still waiting for its membership check when the socket dies.
        clients.front()->push(QStringLiteral("realtime:staff_sync_") + w.s2, QStringLiteral("phx_join"),
                              {{"access_token", w.bobToken.toStdString()}});
        // Only these two counters are compared: how far the server has got with the unanswered
        // join is not known at this moment, so channels and pending_joins may differ from run to
        // run.
        const Json busy = stats();
        EXPECT_EQ(busy["connections"], 5);
        EXPECT_EQ(busy["subscriptions"], 5);
        // abort() drops the connection without a closing handshake, so the server gets no
        // phx_leave and no close frame to clean up by.
        for (auto &c : clients) c->abort();
    }
    EXPECT_TRUE(testsupport::waitUntil(serverIsEmpty)) << stats().dump();

    // Changes with nobody listening any more go nowhere; a new connection works.
    insertItem(w.s1, QStringLiteral("after the crash"));
    RtClient fresh;
    ASSERT_TRUE(fresh.open());
    const QString topic = itemsTopic();
    ASSERT_TRUE(subscribeItems(fresh, topic, w.aliceToken, w.s1));
    insertItem(w.s1, QStringLiteral("seen"));
    // next() takes the oldest match. Had the row written before this client subscribed been
    // delivered too, it would come first and the name check below would fail.
    const auto frame = fresh.next(change(topic, QStringLiteral("INSERT")));
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)["payload"]["data"]["record"]["name"], "seen");
}

TEST(RealtimeRobustness, AClientThatStopsReadingDoesNotHoldUpTheOthers) {
    const RtWorld &w = RtWorld::get();
    // Counters of earlier tests may not have fallen to zero yet, so the wait below looks for one
    // subscription more than this.
    const Json before = stats();
    StalledClient stalled;
    ASSERT_TRUE(stalled.open());
    const Json bindings = Json::array(
        {Json{{"event", "*"}, {"schema", "public"}, {"table", "rt_items"}, {"filter", ("store_id=eq." + w.s1).toStdString()}}});
    const Json join{{"topic", itemsTopic().toStdString()}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                    {"payload", {{"config", {{"postgres_changes", bindings}}}, {"access_token", w.aliceToken.toStdString()}}}};
    // The stalled client cannot see the reply to its join, so the server's subscription counter
    // has to show when the join is done.
    stalled.sendText(velico::dumpJson(join));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stats()["subscriptions"] == before["subscriptions"].get<int>() + 1; }));

    RtClient reader;
    ASSERT_TRUE(reader.open());
    const QString topic = itemsTopic();
    ASSERT_TRUE(subscribeItems(reader, topic, w.aliceToken, w.s1));

    // 150 rows of 20000 characters make 3,000,000 characters of note text from a single statement,
    // all matching the filter of both the stalled client and the reader.
    QString note(20000, QLatin1Char('x'));
    const QString big = QStringLiteral("INSERT INTO public.rt_items (store_id, name, note) SELECT '%1', 'bulk ' || g, '%2'"
                                       " FROM generate_series(1, 150) AS g")
                            .arg(w.s1, note);
    sql(big);
    int got = 0;
    // Each poll drains what has arrived with a time-out of 0 and adds to got. The count must be
    // exactly 150: a duplicate drained in the same go makes it 151, and the wait then ends in
    // failure.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        while (reader.next(change(topic, QStringLiteral("INSERT")), 0)) ++got;
        return got == 150;
    })) << got;
}

TEST(RealtimeRobustness, ALostChangeFeedMakesSubscribersJoinAgain) {
    const RtWorld &w = RtWorld::get();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = itemsTopic();
    // This channel has no change binding and serves as the control: losing the feed must not end
    // it.
    const QString room = QStringLiteral("realtime:robust-room");
    ASSERT_TRUE(subscribeItems(c, topic, w.aliceToken, w.s1));
    ASSERT_EQ(c.join(room)["status"], "ok");
    // Taken before the feed is cut, since the phx_error has to carry the ref of the join it ends.
    const QString joinRef = c.joinRef(topic);

    // An idle session still shows its last statement in pg_stat_activity, which is how the
    // listening connection is found. The pattern is anchored at the start, so this SELECT does not
    // match itself.
    sql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE 'LISTEN \"velico_%'"));
    const auto error = c.next(event(topic, QStringLiteral("phx_error")));
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["ref"], joinRef.toStdString());
    // a channel without changes stays
    const QString ping = c.push(room, QStringLiteral("presence"), {{"type", "presence"}});
    EXPECT_EQ(c.replyTo(ping)["status"], "ok");

    // Once the feed is back, a new join follows changes again.
    const QString again = itemsTopic();
    // The feed may still be away, so a refused join or an unheard insert leads to another try with
    // a new row.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        if (!subscribeItems(c, again, w.aliceToken, w.s1)) return false;
        insertItem(w.s1, QStringLiteral("after the feed came back"));
        return bool(c.next(change(again, QStringLiteral("INSERT")), 500));
    }));
}

TEST(RealtimeRobustness, AfterItsPostgresIsKilledSubscribersJoinAgainAndHearChanges) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = itemsTopic();
    ASSERT_TRUE(subscribeItems(c, topic, w.aliceToken, w.s1));

    // No restart may come before the checks below: it would bring the database back by itself and
    // hide whether the running back end recovers.
    killPostgres();
    EXPECT_TRUE(c.next(event(topic, QStringLiteral("phx_error"))));
    EXPECT_TRUE(newSubscriptionsHearChanges(c)) << "no changes heard 30 s after postgres was killed";
    be.restart(); // a fresh superuser connection for the tests that follow
}

// On a loaded machine the killed server's processes end late; here the change feed's own backend is stuck
// (stopped) until the back end ends it. Meanwhile no new server can start on the cluster.
TEST(RealtimeRobustness, WhileTheKilledPostgresLingersTheBackEndAnswersAndThenReplacesIt) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    RtClient c;
    ASSERT_TRUE(c.open());
    const QString topic = itemsTopic();
    ASSERT_TRUE(subscribeItems(c, topic, w.aliceToken, w.s1));
    const pid_t feed = pid_t(
        be.scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE query LIKE 'LISTEN \"velico_%' LIMIT 1")).toLongLong());
    // Text without a number converts to 0, and kill() with pid 0 would signal the test's own
    // process group, so this check must come before the SIGSTOP.
    ASSERT_GT(feed, 0);
    // A stopped process cannot react to the postmaster's death, so it lingers and keeps its
    // connection open.
    ASSERT_EQ(::kill(feed, SIGSTOP), 0);

    killPostgres();
    // subscribers hear of the loss although the feed's connection stays open, and requests are answered
    EXPECT_TRUE(c.next(event(topic, QStringLiteral("phx_error"))));
    // The 503 must come while the old server's process still lingers, so this request goes out
    // before the wait for recovery.
    const auto during = testsupport::httpRequest("GET", (be.restUrl() + QStringLiteral("/rt_items?select=id&limit=1")).toUtf8(),
                                                 {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + w.aliceToken}});
    EXPECT_EQ(during.status, 503) << during.body.constData();
    EXPECT_TRUE(newSubscriptionsHearChanges(c)) << "no changes heard 30 s after postgres was killed";
    ::kill(feed, SIGCONT); // in case the back end left it
    be.restart();
}

TEST(RealtimeRobustness, ABackEndRestartStartsClean) {
    const RtWorld &w = RtWorld::get();
    RtClient before;
    ASSERT_TRUE(before.open());
    ASSERT_TRUE(subscribeItems(before, itemsTopic(), w.aliceToken, w.s1));

    TestBackend::instance().restart();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !before.isOpen(); }));
    // Checked once without waiting: the counters must start at zero, not fall to it. RtClient does
    // not reconnect by itself, so the old client cannot add to them.
    EXPECT_TRUE(serverIsEmpty()) << stats().dump();

    RtClient after;
    ASSERT_TRUE(after.open());
    const QString topic = itemsTopic();
    ASSERT_TRUE(subscribeItems(after, topic, w.aliceToken, w.s1));
    insertItem(w.s1, QStringLiteral("after restart"));
    const auto frame = after.next(change(topic, QStringLiteral("INSERT")));
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)["payload"]["data"]["record"]["name"], "after restart");
}
