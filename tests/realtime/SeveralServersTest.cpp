// Two back-end processes on one database, as behind a load balancer: changes written through one reach the
// subscribers of both, each once, whichever clears the outbox meanwhile; broadcasts reach a topic's members
// on both servers, each once.
#include <gtest/gtest.h>
#include <QUuid>
#include <map>
#include "RtClient.h"
#include "RtWorld.h"
#include "support/HttpClient.h"
#include "support/PeerBackend.h"
#include "support/TestBackend.h"

using namespace rt;
using testsupport::TestBackend;

namespace {

// How often each name arrived in an INSERT on the topic.
std::map<std::string, int> insertedNames(RtClient &c, const QString &topic, size_t expected) {
    std::map<std::string, int> seen;
    size_t total = 0;
    while (total < expected) {
        const auto f = c.next(change(topic, QStringLiteral("INSERT")));
        if (!f) break;
        ++seen[(*f)["payload"]["data"]["record"]["name"].get<std::string>()];
        ++total;
    }
    for (const Json &late : c.collect(change(topic), 500))
        ++seen[late["payload"]["data"]["record"].value("name", std::string("?"))];
    return seen;
}

} // namespace

TEST(RealtimeSeveralServers, ChangesWrittenThroughOneReachBothServersSubscribersOnce) {
    const RtWorld &w = RtWorld::get();
    auto &be = TestBackend::instance();
    testsupport::PeerBackend peer;
    ASSERT_TRUE(peer.start()) << peer.output().toStdString();

    RtClient onFirst, onPeer(RtClient::Options{.port = peer.port()});
    ASSERT_TRUE(onFirst.open() && onPeer.open());
    const QString topic = QStringLiteral("realtime:servers-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ASSERT_TRUE(subscribeItems(onFirst, topic, w.aliceToken, w.s1));
    ASSERT_TRUE(subscribeItems(onPeer, topic, w.carolToken, w.s1));

    constexpr int kInserts = 200;
    for (int i = 0; i < kInserts; ++i) {
        const auto r = testsupport::httpRequest(
            "POST", (be.restUrl() + QStringLiteral("/rt_items")).toUtf8(),
            {{"apikey", be.anonKey()}, {"Authorization", "Bearer " + w.aliceToken}, {"Content-Type", "application/json"}},
            R"({"store_id":")" + w.s1.toUtf8() + R"(","name":"through the first )" + QByteArray::number(i) + R"("})");
        ASSERT_EQ(r.status, 201) << r.body.constData();
        // either server clears its outbox now and then
        if (i % 50 == 25) sql(QStringLiteral("SELECT private.prune_change_outbox()"));
    }
    for (RtClient *c : {&onPeer, &onFirst}) {
        const auto seen = insertedNames(*c, topic, kInserts);
        EXPECT_EQ(seen.size(), size_t(kInserts));
        for (int i = 0; i < kInserts; ++i)
            EXPECT_EQ(seen.count("through the first " + std::to_string(i)) ? seen.at("through the first " + std::to_string(i)) : 0, 1)
                << i << (c == &onPeer ? " at the peer" : " at the first");
    }
}

TEST(RealtimeSeveralServers, BroadcastsReachTheTopicsMembersOnBothServersOnce) {
    const RtWorld &w = RtWorld::get();
    testsupport::PeerBackend peer;
    ASSERT_TRUE(peer.start()) << peer.output().toStdString();

    const QString topic = QStringLiteral("realtime:staff_sync_") + w.s1;
    RtClient first, alsoFirst, onPeer(RtClient::Options{.port = peer.port()});
    ASSERT_TRUE(first.open() && alsoFirst.open() && onPeer.open());
    ASSERT_EQ(first.join(topic, Json::object(), w.aliceToken)["status"], "ok");
    ASSERT_EQ(alsoFirst.join(topic, Json::object(), w.carolToken)["status"], "ok");
    ASSERT_EQ(onPeer.join(topic, Json::object(), w.carolToken)["status"], "ok");

    // a short message travels in the notification, a long one through the relay table
    const Json shortOne{{"type", "broadcast"}, {"event", "changed"}, {"payload", {{"n", 1}}}};
    const Json longOne{{"type", "broadcast"}, {"event", "changed"}, {"payload", {{"note", std::string(20000, 'x')}}}};
    for (const Json &m : {shortOne, longOne}) {
        first.push(topic, QStringLiteral("broadcast"), m);
        const auto atPeer = onPeer.next(event(topic, QStringLiteral("broadcast")));
        ASSERT_TRUE(atPeer);
        EXPECT_EQ((*atPeer)["payload"], m);
        EXPECT_TRUE(alsoFirst.next(event(topic, QStringLiteral("broadcast"))));
    }
    // and back from the peer
    onPeer.push(topic, QStringLiteral("broadcast"), shortOne);
    EXPECT_TRUE(first.next(event(topic, QStringLiteral("broadcast"))));
    EXPECT_TRUE(alsoFirst.next(event(topic, QStringLiteral("broadcast"))));

    // nobody got anything twice, nor its own
    for (RtClient *c : {&first, &alsoFirst, &onPeer})
        EXPECT_TRUE(c->collect(event(topic, QStringLiteral("broadcast")), 500).empty());
}
