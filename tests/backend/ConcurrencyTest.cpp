// A slow request does not hold up others, a client hanging up mid-request harms nothing, and requests beyond
// the connection pool (reads, failures and writes that take a worker, at once) each get their own answer.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QNetworkAccessManager>
#include <memory>
#include "World.h"
#include "support/Async.h"

using namespace world;

namespace {

// Starts a POST that blocks in the database until the test releases advisory lock 4242.
QNetworkReply *startBlockedCall(QNetworkAccessManager &nam) {
    // Returns at once, and the request is only sent while an event loop runs. Callers must
    // therefore wait for lockIsAwaited before they rely on the call being blocked. The reply is a
    // child of nam, so nam has to outlive its use.
    auto &be = testsupport::TestBackend::instance();
    QNetworkRequest req(QUrl(be.restUrl() + QStringLiteral("/rpc/t_wait_for_lock")));
    req.setRawHeader("apikey", be.anonKey());
    req.setRawHeader("Authorization", "Bearer " + World::get().aliceToken);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return nam.post(req, QByteArray("{}"));
}

// pg_locks lists a waiting request as a row that is not granted. The query does not look at the
// lock's number, so any advisory lock being waited for makes this true.
bool lockIsAwaited() {
    return testsupport::TestBackend::instance()
               .scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"))
               .toInt() > 0;
}

} // namespace

TEST(Concurrency, SlowRequestDoesNotBlockOthers) {
    World::get();
    auto &be = testsupport::TestBackend::instance();
    // A session-level advisory lock belongs to the connection that took it and can only be
    // released there, so both the lock and the unlock go through be.
    be.exec(QStringLiteral("SELECT pg_advisory_lock(4242)"));
    QNetworkAccessManager nam;
    QNetworkReply *slow = startBlockedCall(nam);
    ASSERT_TRUE(testsupport::waitUntil(lockIsAwaited));

    // several requests complete while the first one is still waiting
    for (int i = 0; i < 5; ++i) {
        const auto r = Api::user(World::get().aliceToken).get("/t_products?select=id&limit=1");
        EXPECT_EQ(r.status, 200);
    }
    // Without this check the loop would prove nothing: the slow call must still be pending after
    // all five answers have arrived.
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
    // Each request carries a different number and expects that number plus one, so i = 3 must be
    // answered 4. An answer delivered to the wrong request would show up as a wrong number.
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
        // The inner scope destroys the manager as well as the reply while the lock is still held,
        // so the client is entirely gone before the database call can finish.
        QNetworkAccessManager nam;
        QNetworkReply *slow = startBlockedCall(nam);
        ASSERT_TRUE(testsupport::waitUntil(lockIsAwaited));
        slow->abort();
        slow->deleteLater();
        // Runs the event loop for a moment so that the closed connection reaches the server before
        // the lock is released.
        testsupport::settle(50);
    }
    be.exec(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
    // Once nobody waits for the lock, the abandoned call has either been granted it or been given
    // up. Only then is it worth asking whether the server still serves.
    ASSERT_TRUE(testsupport::waitUntil([] { return !lockIsAwaited(); }));
    testsupport::settle(50);
    EXPECT_EQ(Api::user(World::get().aliceToken).get("/t_products?select=id&limit=1").status, 200);
    EXPECT_TRUE(be.isRunning());
}

TEST(Concurrency, RequestsBeyondThePoolEachGetTheirOwnAnswer) {
    auto &world = World::get();
    auto &be = testsupport::TestBackend::instance();
    const QString product = be.scalar(QStringLiteral("INSERT INTO public.t_products (store_id, name) VALUES ($1, "
                                                     "'Beyond the pool') RETURNING id"),
                                      {world.s1});
    // Eight clients of six connections each: far more requests at once than the pool has connections.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    // Qt limits connections per host for each manager, so a single one would queue most of the
    // requests on the client side. Eight of them allow up to 48 at once.
    for (int c = 0; c < 8; ++c) clients.push_back(std::make_unique<QNetworkAccessManager>());
    struct Sent {
        int kind;
        QNetworkReply *reply;
    };
    std::vector<Sent> sent;
    for (int i = 0; i < 96; ++i) {
        // Four divides eight, so each client sends one kind only, twelve requests of it: i = 10
        // goes to client 2 as kind 2, as does i = 18. The kinds mix across clients, not within
        // one.
        QNetworkAccessManager &nam = *clients[size_t(i) % clients.size()];
        const int kind = i % 4;
        QUrl url;
        if (kind == 0) url = QUrl(be.restUrl() + QStringLiteral("/rpc/t_add?a=%1").arg(i));
        // The value, such as x5 for i = 5, is not a number, so the database refuses it with 22P02.
        // This checks that a failed statement leaves its connection usable for the next request.
        if (kind == 1) url = QUrl(be.restUrl() + QStringLiteral("/rpc/t_add?a=x%1").arg(i));
        if (kind == 2 || kind == 3) url = QUrl(be.restUrl() + QStringLiteral("/t_products?id=eq.") + product);
        // Extends the address set on the line above, so the order of these two matters. Only the
        // name is selected, because the quantity of the same row keeps changing while the PATCH
        // requests run.
        if (kind == 3) url = QUrl(url.toString() + QStringLiteral("&select=name"));
        QNetworkRequest req(url);
        req.setRawHeader("apikey", be.anonKey());
        req.setRawHeader("Authorization", "Bearer " + world.aliceToken);
        if (kind == 2) {
            // one row or nothing: a transaction of two round trips, on a worker
            req.setRawHeader("Accept", "application/vnd.pgrst.object+json");
            req.setRawHeader("Prefer", "return=representation");
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            // All 24 of these update the same row, so they queue for its row lock. Each must still
            // get back the quantity it wrote itself, 10 for i = 10, whatever the others write
            // afterwards.
            sent.push_back({kind, nam.sendCustomRequest(req, "PATCH", QByteArray("{\"qty\":") +
                                                                         QByteArray::number(i) + "}")});
        } else {
            sent.push_back({kind, nam.get(req)});
        }
    }
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(sent.begin(), sent.end(), [](const Sent &s) { return s.reply->isFinished(); }); },
        30000));
    // The expected answers are worked out from the position in sent, so the entries must stay in
    // the order in which they were created.
    for (size_t i = 0; i < sent.size(); ++i) {
        QNetworkReply *r = sent[i].reply;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Reading empties the reply, so the body is taken once here and then shared by the checks
        // and their failure messages.
        const QByteArray body = r->readAll();
        switch (sent[i].kind) {
        case 0:
            EXPECT_EQ(status, 200);
            EXPECT_EQ(body, QByteArray::number(int(i) + 1));
            break;
        case 1:
            EXPECT_EQ(status, 400) << body.constData();
            EXPECT_EQ(Json::parse(body.toStdString())["code"], "22P02");
            break;
        case 2:
            EXPECT_EQ(status, 200) << body.constData();
            EXPECT_EQ(Json::parse(body.toStdString())["qty"], int(i));
            break;
        default:
            EXPECT_EQ(status, 200);
            EXPECT_EQ(body, R"([{"name":"Beyond the pool"}])");
        }
        r->deleteLater();
    }
    // and the pool is whole afterwards
    EXPECT_EQ(Api::user(world.aliceToken).get("/t_products?select=id&limit=1").status, 200);
    // The other tests of the program count the store's products.
    be.exec(QStringLiteral("DELETE FROM public.t_products WHERE id = '%1'").arg(product));
}
