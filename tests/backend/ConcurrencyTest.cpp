// A slow request does not hold up others, and a client hanging up mid-request harms nothing.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include "World.h"
#include "support/Async.h"

using namespace world;

namespace {

// Starts a POST that blocks in the database until the test releases advisory lock 4242.
QNetworkReply *startBlockedCall(QNetworkAccessManager &nam) {
    auto &be = testsupport::TestBackend::instance();
    QNetworkRequest req(QUrl(be.restUrl() + QStringLiteral("/rpc/t_wait_for_lock")));
    req.setRawHeader("apikey", be.anonKey());
    req.setRawHeader("Authorization", "Bearer " + World::get().aliceToken);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return nam.post(req, QByteArray("{}"));
}

bool lockIsAwaited() {
    return testsupport::TestBackend::instance()
               .scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"))
               .toInt() > 0;
}

} // namespace

TEST(Concurrency, SlowRequestDoesNotBlockOthers) {
    World::get();
    auto &be = testsupport::TestBackend::instance();
    be.exec(QStringLiteral("SELECT pg_advisory_lock(4242)"));
    QNetworkAccessManager nam;
    QNetworkReply *slow = startBlockedCall(nam);
    ASSERT_TRUE(testsupport::waitUntil(lockIsAwaited));

    // several requests complete while the first one is still waiting
    for (int i = 0; i < 5; ++i) {
        const auto r = Api::user(World::get().aliceToken).get("/t_products?select=id&limit=1");
        EXPECT_EQ(r.status, 200);
    }
    EXPECT_FALSE(slow->isFinished());

    be.exec(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow->isFinished(); }));
    EXPECT_EQ(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(slow->readAll(), "1");
    slow->deleteLater();
}

TEST(Concurrency, ManyParallelRequestsAllSucceed) {
    World::get();
    auto &be = testsupport::TestBackend::instance();
    QNetworkAccessManager nam;
    std::vector<QNetworkReply *> replies;
    for (int i = 0; i < 24; ++i) {
        QNetworkRequest req(QUrl(be.restUrl() + QStringLiteral("/rpc/t_add?a=%1").arg(i)));
        req.setRawHeader("apikey", be.anonKey());
        replies.push_back(nam.get(req));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); });
    }));
    for (size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_EQ(replies[i]->readAll(), QByteArray::number(int(i) + 1));
        replies[i]->deleteLater();
    }
}

TEST(Concurrency, ClientHangingUpMidRequestHarmsNothing) {
    World::get();
    auto &be = testsupport::TestBackend::instance();
    be.exec(QStringLiteral("SELECT pg_advisory_lock(4242)"));
    {
        QNetworkAccessManager nam;
        QNetworkReply *slow = startBlockedCall(nam);
        ASSERT_TRUE(testsupport::waitUntil(lockIsAwaited));
        slow->abort();
        slow->deleteLater();
        testsupport::settle(50);
    }
    be.exec(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
    ASSERT_TRUE(testsupport::waitUntil([] { return !lockIsAwaited(); }));
    testsupport::settle(50);
    EXPECT_EQ(Api::user(World::get().aliceToken).get("/t_products?select=id&limit=1").status, 200);
    EXPECT_TRUE(be.isRunning());
}
