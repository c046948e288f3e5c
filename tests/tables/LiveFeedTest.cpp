// Failed reads of the live lists: a polling stream reports the error and brings the list back with the next good
// read (never an empty list in between), a kitchen read that finishes after a later one was delivered is
// dropped, and one whose listener left stops before its next request.
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/LogCapture.h"

#include "core/repositories/KitchenRepository.h"
#include "modules/ban/repository/BanRepository.h"
#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>

using testsupport::HttpRecorder;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

struct Seen {
    QStringList events; // "data:<n>" or "error"
};

template <typename T>
platform::Subscription record(platform::Stream<QList<T>> stream, std::shared_ptr<Seen> seen) {
    return stream.listen([seen](QList<T> v) { seen->events << QStringLiteral("data:%1").arg(v.size()); },
                         [seen](std::exception_ptr) { seen->events << QStringLiteral("error"); });
}

TEST(LiveFeeds, AFailedPollReportsTheErrorAndTheNextGoodReadBringsTheListBack) {
    HttpRecorder server;
    int reads = 0;
    server.onRequest = [&reads](const Recorded &) {
        ++reads;
        if (reads == 2) return Reply::json(Json{{"code", "XX000"}, {"message", "mất kết nối"}}, 503);
        return Reply::json(Json::array({Json{{"id", "z1"}, {"store_id", "s1"}, {"name", "Sân"}}}));
    };
    platform::backend::BackendClient client(server.url(), QStringLiteral("anon"));
    app::ban::BanRepository repo{&client, {.zonesMs = 20}};
    testsupport::LogCapture log;
    auto seen = std::make_shared<Seen>();
    platform::Subscription sub = record(repo.watchZonesOf(QStringLiteral("s1")), seen);
    ASSERT_TRUE(waitUntil([&] { return seen->events.size() >= 3; }));
    EXPECT_EQ(seen->events.mid(0, 3), (QStringList{"data:1", "error", "data:1"}));
    EXPECT_EQ(log.count("[BanRepository] watchZones error: mất kết nối"), 1);
    EXPECT_EQ(server.requests[0].header("x-store-id"), "s1") << "a store's read names that store";
}

TEST(LiveFeeds, AKitchenReadThatFinishesLateNeverReplacesALaterOne) {
    HttpRecorder server;
    int ticketReads = 0;
    server.onRequest = [&ticketReads](const Recorded &r) {
        if (r.path.endsWith("/kitchen_tickets") && ++ticketReads == 2) return Reply{.hold = true};
        if (r.path.endsWith("/kitchen_tickets"))
            return Reply::json(Json::array({Json{{"id", "t1"}, {"store_id", "s1"}, {"status", "cho"}}}));
        if (r.path.endsWith("/kitchen_ticket_items"))
            return Reply::json(Json::array({Json{{"id", "i1"}, {"ticket_id", "t1"}}}));
        return Reply::json(Json::array());
    };
    platform::backend::BackendClient client(server.url(), QStringLiteral("anon"));
    client.setRequestTimeoutMs(400);
    app::KitchenRepository repo{{&client, {}, 30}};
    auto seen = std::make_shared<Seen>();
    platform::Subscription sub = record(repo.watchActiveTickets(QStringLiteral("s1")), seen);
    // The second read waits for its time-out while later polls deliver.
    ASSERT_TRUE(waitUntil([&] { return ticketReads >= 4; }));
    testsupport::settle(600);
    EXPECT_FALSE(seen->events.contains("error")) << "the late failure of an older read is dropped";
    EXPECT_GE(seen->events.count("data:1"), 2);
}

TEST(LiveFeeds, AKitchenReadWhoseListenerLeftMakesNoFurtherRequest) {
    HttpRecorder server;
    platform::Subscription sub;
    server.onRequest = [&sub](const Recorded &r) {
        if (!r.path.endsWith("/kitchen_tickets")) return Reply::json(Json::array());
        sub.cancel(); // the listener leaves while the tickets are on their way
        return Reply::json(Json::array({Json{{"id", "t1"}, {"store_id", "s1"}, {"status", "cho"}}}));
    };
    platform::backend::BackendClient client(server.url(), QStringLiteral("anon"));
    app::KitchenRepository repo{{&client, {}, 30}};
    auto seen = std::make_shared<Seen>();
    sub = record(repo.watchActiveTickets(QStringLiteral("s1")), seen);
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() >= 2; }));
    testsupport::settle(200); // the answer arrives; nothing more may follow
    ASSERT_EQ(server.requests.size(), 2) << "no read of the ticket lines: "
                                         << server.requests.last().path.toStdString();
    EXPECT_TRUE(server.requests[1].path.endsWith("/kitchen_tickets"));
    EXPECT_TRUE(seen->events.isEmpty());
}

} // namespace
