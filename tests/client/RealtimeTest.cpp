// Realtime channels over one websocket: join, row changes, broadcast, heartbeat, reconnect and rejoin.
#include "Printers.h"
#include "FakeBackend.h"
#include "support/Async.h"

#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using testsupport::FakeBackend;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Timings short enough that reconnects, join timeouts and the idle close all fall within a test's
// wait. The heartbeat goes the other way: at 60 s it stays out of the tests that are not about it,
// and the one that is lowers it to 40 ms.
RealtimeOptions fastOptions() {
    RealtimeOptions o;
    o.heartbeatIntervalMs = 60000;
    o.reconnectDelaysMs = {20, 40};
    // Must stay well above the 20 and 40 ms reconnect delays: the server-down test counts two
    // refused upgrades before the join's wait runs out.
    o.pushTimeoutMs = 300;
    o.idleDisconnectMs = 30;
    return o;
}

// Keeps what a channel reports, with statuses[i] and messages[i] belonging to the same call. Tests
// declare the log before the channel, so the channel goes first when the test ends.
struct StatusLog {
    QList<ChannelStatus> statuses;
    QStringList messages;
    // The returned function holds a bare pointer to this log. The log must therefore outlive the
    // channel's last report and must not be moved, and a copy of it would record nothing.
    RealtimeChannel::StatusCallback callback() {
        return [this](ChannelStatus s, const QString &m) {
            statuses << s;
            messages << m;
        };
    }
    // Counts since the log was made, not since the last check. A test that rejoins therefore waits
    // for 2, then 3, rather than for 1 again.
    int count(ChannelStatus s) const { return int(statuses.count(s)); }
};

// The server is declared before the client: its address is needed to construct sb, and members are
// destroyed in reverse, so the client shuts down while the server still exists.
class Realtime : public ::testing::Test {
protected:
    // Runs before the test body, so the short timings are in place before a channel is made. It
    // covers sb alone; a test with a second client sets that one's options itself.
    void SetUp() override { sb.realtime().setOptions(fastOptions()); }
    FakeBackend server;
    // The key given here also serves as the access token of a join until setAccessToken replaces
    // it.
    BackendClient sb{server.url(), QStringLiteral("anon")};
};

// Two bindings share one channel, and a change is routed by the ids it carries: 1000 stands for
// the first binding, 1001 for the second. The binding's own event filter is applied on top of
// that.
TEST_F(Realtime, JoinsWithBindingsAndDeliversChangesToTheMatchingBinding) {
    EXPECT_EQ(sb.realtime().endpointUrl().toString(),
              QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=anon&vsn=1.0.0").arg(server.url().port()));
    StatusLog log;
    QList<PostgresChange> tickets, items;
    auto ch = sb.channel("kitchen_s1");
    ch->onPostgresChanges({.table = "kitchen_tickets", .filter = "store_id=eq.s1"},
                          [&](const PostgresChange &c) { tickets << c; })
        .onPostgresChanges({.event = "INSERT", .table = "kitchen_ticket_items"},
                           [&](const PostgresChange &c) { items << c; })
        .subscribe(log.callback());
    // PostgresReady follows Subscribed, so once it is logged both statuses are there to compare,
    // and the changes below meet bindings that are ready.
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::PostgresReady) == 1; }));
    EXPECT_EQ(log.statuses, (QList<ChannelStatus>{ChannelStatus::Subscribed, ChannelStatus::PostgresReady}));
    EXPECT_EQ(log.messages.last(), QStringLiteral("Subscribed to PostgreSQL"));

    const auto join = server.activeJoin("realtime:kitchen_s1");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->payload["access_token"], "anon");
    // What was left out when binding is filled in: no event becomes "*" and the schema becomes
    // "public". A missing filter is left out of the entry altogether rather than sent empty.
    EXPECT_EQ(join->payload["config"]["postgres_changes"],
              Json::parse(R"~([{"event":"*","schema":"public","table":"kitchen_tickets","filter":"store_id=eq.s1"},
                              {"event":"INSERT","schema":"public","table":"kitchen_ticket_items"}])~"));
    EXPECT_EQ(join->payload["config"]["broadcast"], Json::parse(R"~({"self":false,"ack":false})~"));

    // Puts the same id in record and old_record, so an assertion can tell which of the four
    // changes arrived whichever of the two it reads.
    auto change = [&](Json ids, const char *type, const char *table, int id) {
        Json data = {{"schema", "public"},
                     {"table", table},
                     {"type", type},
                     {"commit_timestamp", "2025-11-19T00:22:40.877Z"},
                     {"record", {{"id", id}}},
                     {"old_record", {{"id", id}}},
                     {"errors", nullptr}};
        server.sendToTopic("realtime:kitchen_s1", "postgres_changes", Json{{"ids", ids}, {"data", data}});
    };
    change(Json{1000}, "INSERT", "kitchen_tickets", 1);
    change(Json{1001}, "INSERT", "kitchen_ticket_items", 2);
    change(Json{1001}, "UPDATE", "kitchen_ticket_items", 3);  // that binding takes inserts only
    // Addressed to both bindings, but the second takes inserts only. Of the four changes the first
    // binding thus gets ids 1 and 4, and the second gets id 2 alone.
    change(Json{1000, 1001}, "DELETE", "kitchen_tickets", 4);
    ASSERT_TRUE(waitUntil([&] { return tickets.size() == 2; }));
    // The wait above ends with the last expected delivery. This pause gives a wrong extra one time
    // to show up, without which the count of items could pass too early.
    testsupport::settle(30);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].record, Json({{"id", 2}}));
    EXPECT_EQ(tickets[0].eventType, QStringLiteral("INSERT"));
    EXPECT_EQ(tickets[1].eventType, QStringLiteral("DELETE"));
    // For a delete the row is read from oldRecord.
    EXPECT_EQ(tickets[1].oldRecord, Json({{"id", 4}}));
    EXPECT_EQ(tickets[1].commitTimestamp, QStringLiteral("2025-11-19T00:22:40.877Z"));
}

// A channel that rejoined can still get the close of its former join. The ref in phx_close
// decides: if it is not the current join's ref, the channel stays joined.
TEST_F(Realtime, CloseOfAnEarlierJoinIsIgnoredAndCloseOfTheCurrentOneEndsTheChannel) {
    StatusLog log;
    auto ch = sb.channel("roles");
    ch->subscribe(log.callback());
    ASSERT_TRUE(waitUntil([&] { return ch->isJoined(); }));
    const QString joinRef = server.activeJoin("realtime:roles")->joinRef;
    server.sendToTopic("realtime:roles", "phx_close", Json::object(), "999999");
    // Nothing observable follows an ignored frame, so the test has to wait a fixed time. Checking
    // at once would succeed before the frame had even arrived.
    testsupport::settle(50);
    EXPECT_TRUE(ch->isJoined());
    // The same frame with the current join's ref ends the channel and is reported once as Closed.
    server.sendToTopic("realtime:roles", "phx_close", Json::object(), joinRef.toStdString());
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::Closed) == 1; }));
    EXPECT_EQ(ch->state(), ChannelState::Closed);
}

// A refusal is reported and then retried by the channel itself; subscribe is called just once
// here.
TEST_F(Realtime, RefusedJoinReportsAnErrorAndRetries) {
    server.joinMode = FakeBackend::JoinMode::Error;
    StatusLog log;
    auto ch = sb.channel("x");
    ch->subscribe(log.callback());
    // The server lists refused joins too, so a second entry is the proof of a retry.
    ASSERT_TRUE(waitUntil([&] { return server.joins.size() >= 2; }));
    // The first report is the error, and the reason from the server's reply is passed on as its
    // message.
    EXPECT_EQ(log.statuses.first(), ChannelStatus::ChannelError);
    EXPECT_EQ(log.messages.first(), QStringLiteral("Unauthorized: bad token"));
    // The refusals stop while the channel is still retrying, so one of its next joins is accepted.
    server.joinMode = FakeBackend::JoinMode::Ok;
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::Subscribed) == 1; }));
}

// With no reply to the join, the 300 ms push timeout ends the wait.
TEST_F(Realtime, UnansweredJoinTimesOutAndLeaves) {
    server.joinMode = FakeBackend::JoinMode::Ignore;
    StatusLog log;
    auto ch = sb.channel("x");
    ch->subscribe(log.callback());
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::TimedOut) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_leave").size() == 1; }));
    // The leave names the join that timed out, so the server can tell it from a later join of the
    // same topic.
    EXPECT_EQ(velico::jsonString(server.framesWithEvent("phx_leave")[0], "join_ref"), server.joins[0].joinRef);
}

// The join's time limit runs even when no socket was ever opened, so a caller hears TimedOut
// instead of waiting for a connection.
TEST_F(Realtime, ServerDownFromTheStartTimesOutTheJoin) {
    server.acceptWebSockets = false;
    StatusLog log;
    auto ch = sb.channel("x");
    ch->subscribe(log.callback());
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::TimedOut) == 1; }));
    EXPECT_GE(server.refusedUpgrades(), 2);  // it kept trying meanwhile
    server.acceptWebSockets = true;
    // The same channel joins as soon as an upgrade is accepted; the earlier timeout did not end
    // it.
    ASSERT_TRUE(waitUntil([&] { return log.count(ChannelStatus::Subscribed) == 1; }));
}

// Loses the connection in two ways, first through silence and then through a real drop. Both times
// the two channels must come back on their own, which shows as one more Subscribed in each log.
TEST_F(Realtime, MissedHeartbeatReconnectsAndEveryChannelRejoins) {
    auto options = fastOptions();
    options.heartbeatIntervalMs = 40;
    // Replaces the options from SetUp before the first channel exists; nothing but the heartbeat
    // differs.
    sb.realtime().setOptions(options);
    StatusLog a, b;
    auto chA = sb.channel("a");
    auto chB = sb.channel("b");
    chA->subscribe(a.callback());
    chB->subscribe(b.callback());
    ASSERT_TRUE(waitUntil([&] { return a.count(ChannelStatus::Subscribed) == 1 && b.count(ChannelStatus::Subscribed) == 1; }));
    EXPECT_EQ(server.connectionCount(), 1);  // one socket for both

    // The socket stays open and merely goes silent, so the missing heartbeat answer is the
    // client's sole sign that something is wrong.
    server.answerHeartbeats = false;
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 2; }));
    // Answers must resume now. Otherwise the second socket would be given up as well, and the
    // counts of connections and joins would run past 2.
    server.answerHeartbeats = true;
    ASSERT_TRUE(waitUntil([&] { return a.count(ChannelStatus::Subscribed) == 2 && b.count(ChannelStatus::Subscribed) == 2; }));
    EXPECT_FALSE(a.statuses.contains(ChannelStatus::ChannelError));  // a dropped socket is not an error

    // Dropped by the server, refused for a while, then back.
    server.acceptWebSockets = false;
    // Upgrades are already refused at this point. Dropping first would let the client reconnect
    // after 20 ms, and the refusals waited for below might never come.
    server.dropConnections();
    // Three refusals against a list of two delays: the number of retries is not bounded by the
    // length of reconnectDelaysMs.
    ASSERT_TRUE(waitUntil([&] { return server.refusedUpgrades() >= 3; }));
    server.acceptWebSockets = true;
    ASSERT_TRUE(waitUntil([&] { return a.count(ChannelStatus::Subscribed) == 3 && b.count(ChannelStatus::Subscribed) == 3; }));
    EXPECT_TRUE(server.activeJoin("realtime:a"));
    EXPECT_TRUE(server.activeJoin("realtime:b"));
}

// A new token travels in two ways: a channel that is already joined gets an access_token frame at
// once, while a later channel carries the token in its join payload.
TEST_F(Realtime, AccessTokenGoesToJoinedChannelsAndLaterJoins) {
    auto ch = sb.channel("a");
    ch->subscribe();
    ASSERT_TRUE(waitUntil([&] { return ch->isJoined(); }));
    sb.setAccessToken("user-jwt");
    // One frame, because one channel is joined. It bears that channel's join_ref, checked below,
    // which ties it to the current join.
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("access_token").size() == 1; }));
    const Json push = server.framesWithEvent("access_token")[0];
    EXPECT_EQ(push["topic"], "realtime:a");
    EXPECT_EQ(push["payload"], Json({{"access_token", "user-jwt"}}));
    EXPECT_EQ(push["join_ref"], server.activeJoin("realtime:a")->joinRef.toStdString());

    auto later = sb.channel("b");
    later->subscribe();
    ASSERT_TRUE(waitUntil([&] { return later->isJoined(); }));
    EXPECT_EQ(server.activeJoin("realtime:b")->payload["access_token"], "user-jwt");
}

// Two clients mean two sockets, so the listener's copy really passes through the server, while the
// sender hears its own message because it asked for that.
TEST_F(Realtime, BroadcastSendReceiveSelfAndAck) {
    BackendClient other{server.url(), QStringLiteral("anon")};
    other.realtime().setOptions(fastOptions());
    QList<Json> received;
    auto listener = other.channel("staff_sync_s1");
    listener->onBroadcast("role_changed", [&](const QString &, const Json &p) { received << p; });
    listener->subscribe();

    QList<QString> own;
    // broadcastSelf makes the server return the sender's own messages; broadcastAck makes it
    // answer a send. Both are off by default, as the join payload in the first test shows.
    auto sender = sb.channel("staff_sync_s1", {.broadcastSelf = true, .broadcastAck = true});
    sender->onBroadcast("*", [&](const QString &event, const Json &) { own << event; });
    sender->subscribe();
    // Both sides have to be joined first: a broadcast reaches those who are on the topic when it
    // is sent and is not kept for later.
    ASSERT_TRUE(waitUntil([&] { return listener->isJoined() && sender->isJoined(); }));

    runSync(sender->send("role_changed", {{"userId", "u1"}, {"newRole", "cashier"}}));
    // The send finishing says nothing about delivery, so the arrival on both channels is waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1 && own.size() == 1; }));
    EXPECT_EQ(received[0], Json({{"userId", "u1"}, {"newRole", "cashier"}}));
    EXPECT_EQ(own[0], QStringLiteral("role_changed"));

    // This channel was never subscribed. Sending on it fails with an exception instead of queueing
    // the message or joining on the quiet.
    auto notJoined = sb.channel("elsewhere");
    EXPECT_THROW(runSync(notJoined->send("x", Json::object())), RealtimeError);
}

// Covers the two routes of broadcastOnce. Without a channel on the topic it joins, sends and
// leaves; with a joined one it sends through that. The result says whether the server confirmed
// the message, not whether it was sent.
TEST_F(Realtime, BroadcastOnceJoinsSendsAndLeavesOrReusesAListeningChannel) {
    BackendClient other{server.url(), QStringLiteral("anon")};
    other.realtime().setOptions(fastOptions());
    QList<Json> received;
    auto listener = other.channel("staff_sync_s1");
    listener->onBroadcast("*", [&](const QString &, const Json &p) { received << p; });
    listener->subscribe();
    ASSERT_TRUE(waitUntil([&] { return listener->isJoined(); }));

    EXPECT_TRUE(runSync(sb.realtime().broadcastOnce("staff_sync_s1", "perms_changed", {{"role", "Thu ngân"}})))
        << "a channel of its own asks for the server's answer";
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], Json({{"role", "Thu ngân"}}));
    // The temporary channel is given up after the send, which the server sees as one leave.
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_leave").size() == 1; }));

    // The listening device sends through its own joined channel and keeps listening. That channel asked for no
    // answers, so the send is not known to be taken; one that asks for answers (preferred) waits for the server's.
    const auto joinsBefore = server.joins.size();
    EXPECT_FALSE(runSync(other.realtime().broadcastOnce("staff_sync_s1", "staff_removed", {{"userId", "u9"}})));
    // An unchanged number of joins proves that the listener's channel was reused.
    EXPECT_EQ(server.joins.size(), joinsBefore);
    EXPECT_TRUE(listener->isJoined());

    // A second channel on the same topic within one client. Both are now candidates for
    // broadcastOnce, and the true result below can come only from this one, since the listener
    // gets no answers.
    auto confirming = other.channel("staff_sync_s1", {.broadcastAck = true});
    confirming->subscribe();
    ASSERT_TRUE(waitUntil([&] { return confirming->isJoined(); }));
    EXPECT_TRUE(runSync(other.realtime().broadcastOnce("staff_sync_s1", "staff_removed", {{"userId", "u9"}})));
    // Joining the topic a second time must not have closed the first channel.
    EXPECT_TRUE(listener->isJoined());
}

// A channel lives as long as its handle. Letting go of it leaves the topic without a Closed
// report, and a socket with no channels left closes after the 30 ms idle time.
TEST_F(Realtime, DroppingTheChannelLeavesSilentlyAndTheIdleSocketCloses) {
    StatusLog log;
    int changes = 0;
    auto ch = sb.channel("t");
    ch->onPostgresChanges({.table = "orders"}, [&](const PostgresChange &) { ++changes; }).subscribe(log.callback());
    ASSERT_TRUE(waitUntil([&] { return ch->isJoined(); }));
    EXPECT_EQ(sb.realtime().channelCount(), 1);
    ch.reset();
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_leave").size() == 1; }));
    const Json data = {{"type", "INSERT"}, {"table", "orders"}, {"record", {{"id", 1}}}};
    // A change that arrives after the leave must not reach the handler any more.
    server.sendToTopic("realtime:t", "postgres_changes", Json{{"ids", Json{1000}}, {"data", data}});
    // Waiting for the idle close also gives that late change time to arrive, so the zero checked
    // next means something.
    ASSERT_TRUE(waitUntil([&] { return !sb.realtime().isConnected(); }));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(log.statuses, (QList<ChannelStatus>{ChannelStatus::Subscribed, ChannelStatus::PostgresReady}));
    EXPECT_EQ(sb.realtime().channelCount(), 0);

    // A channel made while the socket is still closing connects again.
    auto again = sb.channel("t2");
    again->subscribe();
    ASSERT_TRUE(waitUntil([&] { return again->isJoined(); }));
    sb.realtime().disconnectSocket();
    // Made straight after an explicit disconnect: subscribing has to open a new socket rather than
    // rely on the one just given up.
    auto third = sb.channel("t3");
    third->subscribe();
    ASSERT_TRUE(waitUntil([&] { return third->isJoined(); }));
    // One connection for the first channel, one after the idle close and one after
    // disconnectSocket.
    EXPECT_EQ(server.connectionCount(), 3);
}

} // namespace
