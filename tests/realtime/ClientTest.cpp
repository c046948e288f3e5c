// The application's own back-end client against this server: a table stream of a store's rows follows
// inserts, updates and deletes, and the store's staff channel carries broadcasts between members.
#include <gtest/gtest.h>
#include <QUuid>
#include "RtWorld.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "support/Async.h"
#include "support/TestBackend.h"

using namespace rt;
using platform::backend::BackendClient;
using platform::backend::ChannelStatus;
using testsupport::TestBackend;
using testsupport::waitUntil;

namespace {

// Every client uses the same anon key and differs only in its user's token, so differences in what
// they may see come from the user. The caller owns the client.
std::unique_ptr<BackendClient> clientFor(const QByteArray &token) {
    auto &be = TestBackend::instance();
    auto c = std::make_unique<BackendClient>(QUrl(be.baseUrl()), QString::fromLatin1(be.anonKey()));
    c->setAccessToken(QString::fromLatin1(token));
    return c;
}

// A row without a name is read as an empty string, so it simply does not match.
bool hasName(const QList<Json> &rows, const std::string &name) {
    return std::any_of(rows.begin(), rows.end(), [&](const Json &r) { return r.value("name", std::string()) == name; });
}

} // namespace

TEST(RealtimeClient, TableStreamFollowsAStoresRows) {
    const RtWorld &w = RtWorld::get();
    auto alice = clientFor(w.aliceToken);
    alice->setHeader("x-store-id", w.s1.toUtf8());
    auto bob = clientFor(w.bobToken);

    // Eight hex digits of a fresh UUID mark this run's rows, so rows left in the store by other
    // tests cannot satisfy the waits below.
    const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    // The callbacks write to these by reference, so they are declared before the subscriptions and
    // outlive them.
    QList<Json> aliceRows, bobRows;
    // A first list may well be empty, as bob's is, so arrivals are counted; an empty list of rows
    // could not show that one came.
    int aliceLists = 0, bobLists = 0;
    QStringList errors;
    auto aliceSub = alice->from(QStringLiteral("rt_items")).stream({QStringLiteral("id")}).eq(QStringLiteral("store_id"), w.s1.toStdString())
                        .toStream()
                        .listen([&](QList<Json> rows) { aliceRows = rows; ++aliceLists; },
                                [&](std::exception_ptr e) { errors << platform::errorText(e); });
    // bob asks for S1's rows too: the read and the changes give him nothing
    auto bobSub = bob->from(QStringLiteral("rt_items")).stream({QStringLiteral("id")}).eq(QStringLiteral("store_id"), w.s1.toStdString())
                      .toStream()
                      .listen([&](QList<Json> rows) { bobRows = rows; ++bobLists; },
                              [&](std::exception_ptr e) { errors << platform::errorText(e); });
    // A stream's first list comes once its subscription is live.
    ASSERT_TRUE(waitUntil([&] { return aliceLists > 0 && bobLists > 0; })) << errors.join(u'\n').toStdString();

    // Both streams are live by now, so alice's list has to pick up the new row as a change, and
    // bob's empty list cannot be put down to a missing subscription.
    const QString id = insertItem(w.s1, QString::fromStdString(tag + "-a"));
    ASSERT_TRUE(waitUntil([&] { return hasName(aliceRows, tag + "-a"); })) << errors.join(u'\n').toStdString();
    sql(QStringLiteral("UPDATE public.rt_items SET name = '%1' WHERE id = '%2'").arg(QString::fromStdString(tag + "-b"), id));
    // The old name must be gone as well: an update replaces the row with the same id and does not
    // add a second one.
    ASSERT_TRUE(waitUntil([&] { return hasName(aliceRows, tag + "-b") && !hasName(aliceRows, tag + "-a"); }));
    sql(QStringLiteral("DELETE FROM public.rt_items WHERE id = '%1'").arg(id));
    ASSERT_TRUE(waitUntil([&] { return !hasName(aliceRows, tag + "-b"); }));

    // Checked only after alice has seen the insert, the update and the delete.
    EXPECT_TRUE(bobRows.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(RealtimeClient, StaffChannelCarriesBroadcastsBetweenMembers) {
    const RtWorld &w = RtWorld::get();
    // The store's id is part of the channel name, and bob, who is no member of that store, is
    // refused for it.
    const QString name = QStringLiteral("staff_sync_") + w.s1;
    auto alice = clientFor(w.aliceToken);
    auto carol = clientFor(w.carolToken);
    auto bob = clientFor(w.bobToken);

    Json heard;
    // Every status is kept, not just the latest, so a wait still finds one that was soon followed
    // by another.
    QList<ChannelStatus> carolStatus, bobStatus;
    QString bobError;
    auto listener = carol->channel(name);
    // The handler is registered before subscribing, so no broadcast can arrive without it.
    listener->onBroadcast(QStringLiteral("role_changed"), [&](const QString &, const Json &payload) { heard = payload; });
    listener->subscribe([&](ChannelStatus s, const QString &) { carolStatus << s; });
    auto outsider = bob->channel(name);
    outsider->subscribe([&](ChannelStatus s, const QString &why) {
        bobStatus << s;
        bobError = why;
    });
    ASSERT_TRUE(waitUntil([&] { return carolStatus.contains(ChannelStatus::Subscribed); }));
    ASSERT_TRUE(waitUntil([&] { return bobStatus.contains(ChannelStatus::ChannelError); }));
    EXPECT_TRUE(bobError.startsWith(QStringLiteral("Unauthorized"))) << bobError.toStdString();
    outsider->unsubscribe();

    // The sender joins only after carol is subscribed, so that the broadcast has a listener when
    // it goes out.
    auto sender = alice->channel(name);
    QList<ChannelStatus> senderStatus;
    sender->subscribe([&](ChannelStatus s, const QString &) { senderStatus << s; });
    ASSERT_TRUE(waitUntil([&] { return senderStatus.contains(ChannelStatus::Subscribed); }));
    testsupport::runSync(sender->send(QStringLiteral("role_changed"), Json{{"userId", w.carol.toStdString()}, {"newRole", "thu_ngan"}}));
    // The finished send says nothing about carol having received it, so her side is awaited
    // separately. heard stays null until her handler runs.
    ASSERT_TRUE(waitUntil([&] { return !heard.is_null(); }));
    EXPECT_EQ(heard, Json({{"userId", w.carol.toStdString()}, {"newRole", "thu_ngan"}}));
}
