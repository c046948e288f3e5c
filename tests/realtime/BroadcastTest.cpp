// Broadcast between the members of a channel, the HTTP endpoint, and which channels a store's members own.
#include <gtest/gtest.h>
#include <QUuid>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/HttpClient.h"
#include "support/TwoStores.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// self asks the server to send a client its own broadcasts back, ack asks it to reply to each
// push. Tests set ack when they need to know that the server has dealt with a message.
Json broadcastConfig(bool self, bool ack) { return Json{{"broadcast", {{"self", self}, {"ack", ack}}}}; }

// The same object serves as the body to push and as the payload expected on the other side, since
// the server passes it on unchanged.
Json message(const char *name, Json payload) {
    return Json{{"type", "broadcast"}, {"event", name}, {"payload", std::move(payload)}};
}

// With no apikey the anon key is sent; with no bearer the Authorization header is left out, so the
// caller's role rests on the apikey alone. An empty bearer with the service key therefore posts as
// the service.
testsupport::HttpResult postBroadcast(const Json &body, const QByteArray &bearer, const QByteArray &apikey = {}) {
    auto &be = TestBackend::instance();
    testsupport::Headers headers{{"Content-Type", "application/json"}};
    headers.append({"apikey", apikey.isEmpty() ? be.anonKey() : apikey});
    if (!bearer.isEmpty()) headers.append({"Authorization", "Bearer " + bearer});
    return testsupport::httpRequest("POST", (be.baseUrl() + QStringLiteral("/realtime/v1/api/broadcast")).toUtf8(),
                                    headers, velico::dumpJson(body));
}

} // namespace

TEST(RealtimeBroadcast, ReachesTheOtherMembersWithSelfAndAckOptions) {
    const QString topic = QStringLiteral("realtime:chat-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    RtClient quiet, echo, other;
    ASSERT_TRUE(quiet.open() && echo.open() && other.open());
    ASSERT_EQ(quiet.join(topic, broadcastConfig(false, false))["status"], "ok");
    ASSERT_EQ(echo.join(topic, broadcastConfig(true, true))["status"], "ok");
    ASSERT_EQ(other.join(topic)["status"], "ok");

    const Json hello = message("hello", {{"n", 1.50}, {"text", "xin chào"}});
    const QString noAck = quiet.push(topic, QStringLiteral("broadcast"), hello);
    const auto got = other.next(event(topic, QStringLiteral("broadcast")));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["payload"], hello); // forwarded unchanged
    EXPECT_EQ((*got)["ref"], nullptr);
    // Each next() takes its frame out of the queue. Reading echo's copy here keeps it from being
    // mistaken for the "again" message later.
    EXPECT_TRUE(echo.next(event(topic, QStringLiteral("broadcast"))));
    // Silence can be shown only by waiting a while. The second check uses 0, because a late ack
    // would already have come in during the first window.
    EXPECT_TRUE(quiet.collect(event(topic, QStringLiteral("broadcast")), 300).empty()); // not to itself
    EXPECT_TRUE(quiet.collect(reply(noAck), 0).empty());                                   // and no ack

    const QString acked = echo.push(topic, QStringLiteral("broadcast"), message("again", Json::object()));
    EXPECT_EQ(echo.replyTo(acked)["status"], "ok");
    EXPECT_TRUE(echo.next(event(topic, QStringLiteral("broadcast")))); // self
    EXPECT_TRUE(quiet.next(event(topic, QStringLiteral("broadcast"))));
    EXPECT_TRUE(other.next(event(topic, QStringLiteral("broadcast"))));

    // A member that left hears nothing more.
    other.push(topic, QStringLiteral("phx_leave"));
    // The close must arrive before the next send, otherwise other could still be a member when
    // "late" goes out.
    ASSERT_TRUE(other.next(event(topic, QStringLiteral("phx_close"))));
    quiet.push(topic, QStringLiteral("broadcast"), message("late", Json::object()));
    // echo getting the message proves it was delivered, which gives other's silence a meaning.
    EXPECT_TRUE(echo.next(event(topic, QStringLiteral("broadcast"))));
    EXPECT_TRUE(other.collect(event(topic, QStringLiteral("broadcast")), 300).empty());
}

TEST(RealtimeBroadcast, AStoresChannelsAdmitOnlyItsMembers) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const QString staff = QStringLiteral("realtime:staff_sync_") + w.s1;
    const QString roleWatch = QStringLiteral("realtime:role_watch_%1_%2").arg(w.alice, w.s1);
    const QString nobodys = QStringLiteral("realtime:staff_sync_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Case {
        const char *who;
        QString topic;
        QByteArray apikey, token;
        bool admitted;
    };
    // The upper-case row shows that the store id is matched whatever its case: taken literally,
    // the topic would name an unknown store and, like the last row, be open to anyone.
    const std::vector<Case> cases = {
        {"alice (owner)", staff, {}, w.aliceToken, true},
        {"carol (member)", staff, {}, w.carolToken, true},
        {"bob (other store)", staff, {}, w.bobToken, false},
        {"dave (no store)", staff, {}, w.daveToken, false},
        {"anon", staff, {}, {}, false},
        {"service", staff, be.serviceKey(), {}, true},
        {"alice, own watch", roleWatch, {}, w.aliceToken, true},
        {"bob, alice's watch", roleWatch, {}, w.bobToken, false},
        {"bob, upper-case id", QStringLiteral("realtime:staff_sync_") + w.s1.toUpper(), {}, w.bobToken, false},
        {"anyone, no such store", nobodys, {}, w.daveToken, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // Every case opens its own connection, because the apikey belongs to the connection and an
        // earlier join must not affect the next.
        RtClient client(RtClient::Options{.apikey = c.apikey});
        ASSERT_TRUE(client.open());
        const Json r = client.join(c.topic, broadcastConfig(false, true), c.token);
        if (c.admitted) {
            EXPECT_EQ(r["status"], "ok");
        } else {
            EXPECT_EQ(r["response"]["reason"],
                      "Unauthorized: You do not have permissions to read from this Channel topic: " + c.topic.toStdString());
            // and it cannot send there either
            const QString ref = client.push(c.topic, QStringLiteral("broadcast"), message("x", Json::object()));
            // After a refused join the topic is not joined on this connection, so a push to it
            // gets this reply rather than the permission text.
            EXPECT_EQ(client.replyTo(ref)["response"]["reason"], "unmatched topic");
        }
    }
}

TEST(RealtimeBroadcast, ChangingToAForeignTokenEndsAStoreChannel) {
    const RtWorld &w = RtWorld::get();
    const QString staff = QStringLiteral("realtime:staff_sync_") + w.s1;
    RtClient c;
    ASSERT_TRUE(c.open());
    ASSERT_EQ(c.join(staff, {}, w.aliceToken)["status"], "ok");
    // The channel stays joined while its token is swapped; the server checks the topic again for
    // the new user and answers with a system error, then the close.
    c.push(staff, QStringLiteral("access_token"), {{"access_token", w.bobToken.toStdString()}});
    const auto system = c.next(event(staff, QStringLiteral("system")));
    ASSERT_TRUE(system);
    EXPECT_EQ((*system)["payload"]["status"], "error");
    EXPECT_TRUE(c.next(event(staff, QStringLiteral("phx_close"))));
}

TEST(RealtimeBroadcast, ARemovedMemberLosesTheStoresChannelsAtOnce) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    const QString erin = testsupport::newUuid(); // "Erin", a waiter of S1 for this test only
    be.exec(QStringLiteral("INSERT INTO public.user_accounts (id, phone) VALUES ('%1', '0915000001');"
                           "INSERT INTO public.store_members (user_id, store_id, role) VALUES ('%1', '%2', 'waiter')")
                .arg(erin, w.s1));
    // This token stays the same throughout, so the loss of access below can come only from the
    // deleted membership row.
    const QByteArray erinToken = be.mintUserToken(erin);
    const QString staff = QStringLiteral("realtime:staff_sync_") + w.s1;
    const QString watch = QStringLiteral("realtime:role_watch_%1_%2").arg(erin, w.s1);
    const QString room = QStringLiteral("realtime:erin-room");
    RtClient erinClient, owner;
    ASSERT_TRUE(erinClient.open() && owner.open());
    // The first two topics are tied to the store; erin-room is not and serves as the control that
    // must survive.
    for (const QString &topic : {staff, watch, room}) ASSERT_EQ(erinClient.join(topic, {}, erinToken)["status"], "ok");
    ASSERT_EQ(owner.join(staff, broadcastConfig(false, true), w.aliceToken)["status"], "ok");

    // the owner removes her through REST, as the staff screen does
    const auto removed = testsupport::httpRequest(
        "DELETE", (be.restUrl() + QStringLiteral("/store_members?store_id=eq.%1&user_id=eq.%2").arg(w.s1, erin)).toUtf8(),
        {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + w.aliceToken}});
    ASSERT_EQ(removed.status, 204) << removed.body.constData();

    for (const QString &topic : {staff, watch}) {
        SCOPED_TRACE(topic.toStdString());
        const auto system = erinClient.next(event(topic, QStringLiteral("system")));
        ASSERT_TRUE(system);
        EXPECT_EQ((*system)["payload"]["status"], "error");
        EXPECT_EQ((*system)["payload"]["message"],
                  "Unauthorized: You do not have permissions to read from this Channel topic: " + topic.toStdString());
        EXPECT_TRUE(erinClient.next(event(topic, QStringLiteral("phx_close"))));
    }
    // what the store says afterwards does not reach her; her other channels go on
    const QString sent = owner.push(staff, QStringLiteral("broadcast"), message("staff_removed", {{"userId", erin.toStdString()}}));
    // The ack shows that the server has handled the broadcast, so the quiet window that follows
    // does not merely end too early.
    EXPECT_EQ(owner.replyTo(sent)["status"], "ok");
    EXPECT_TRUE(erinClient.collect(event(staff, QStringLiteral("broadcast")), 300).empty());
    const QString ping = erinClient.push(room, QStringLiteral("presence"), {{"type", "presence"}});
    EXPECT_EQ(erinClient.replyTo(ping)["status"], "ok");
    // and joining again is refused
    EXPECT_EQ(erinClient.join(staff, {}, erinToken)["status"], "error");
}

TEST(RealtimeBroadcast, HttpEndpointDeliversToMembersAndRefusesOutsiders) {
    const RtWorld &w = RtWorld::get();
    // The HTTP body names the topic without the realtime: prefix that socket clients use to join
    // the same channel.
    const QString sub = QStringLiteral("staff_sync_") + w.s1;
    const QString staff = QStringLiteral("realtime:") + sub;
    RtClient member;
    ASSERT_TRUE(member.open());
    ASSERT_EQ(member.join(staff, {}, w.carolToken)["status"], "ok");

    const Json body{{"messages", Json::array({Json{{"topic", sub.toStdString()}, {"event", "perms_changed"},
                                                   {"payload", {{"role", "waiter"}}}, {"private", false}}})}};
    const auto ok = postBroadcast(body, w.aliceToken);
    EXPECT_EQ(ok.status, 202);
    EXPECT_TRUE(ok.body.isEmpty());
    const auto got = member.next(event(staff, QStringLiteral("broadcast")));
    ASSERT_TRUE(got);
    // A message sent over HTTP arrives in the same type, event and payload form as one pushed by a
    // socket; topic and private are not passed on.
    EXPECT_EQ((*got)["payload"], message("perms_changed", {{"role", "waiter"}}));

    EXPECT_EQ(postBroadcast(body, w.bobToken).status, 403);
    EXPECT_EQ(postBroadcast(body, {}).status, 403); // anon
    EXPECT_EQ(postBroadcast(body, {}, TestBackend::instance().serviceKey()).status, 202);
    EXPECT_TRUE(member.next(event(staff, QStringLiteral("broadcast"))));
    // Of the three posts above only the service one was accepted, and its single frame has just
    // been read; a further frame would mean a refused post was delivered.
    EXPECT_TRUE(member.collect(event(staff, QStringLiteral("broadcast")), 300).empty()); // nothing from bob or anon

    // Both bodies come from alice, who may post here, so 400 concerns the form alone: messages
    // that is no array, then an entry with neither topic nor payload.
    EXPECT_EQ(postBroadcast(Json{{"messages", "nope"}}, w.aliceToken).status, 400);
    EXPECT_EQ(postBroadcast(Json{{"messages", Json::array({Json{{"event", "x"}}})}}, w.aliceToken).status, 400);
    auto &be = TestBackend::instance();
    // postBroadcast fills in the anon key when none is given, so a request with no apikey at all
    // has to be built by hand. It gets 401, unlike the 403 for a known key without the right.
    const auto noKey = testsupport::httpRequest("POST", (be.baseUrl() + QStringLiteral("/realtime/v1/api/broadcast")).toUtf8(),
                                                {{"Content-Type", "application/json"}}, velico::dumpJson(body));
    EXPECT_EQ(noKey.status, 401);
}
