// The repositories' shared members: the client getter, the current store and the robust row stream.
#include "Printers.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LogCapture.h"

#include "platform/async/Delay.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/facades/Prefs.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace platform::backend;
using platform::StreamSink;
using testsupport::LogCapture;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Scripted reads and live lists; records what was asked and when.
class FakeSource : public RowSource {
public:
    // FailsAtOnce reports a RealtimeError and then closes, EndsAtOnce closes without an error, and
    // Works sends liveRows and leaves the list open.
    enum class Live { Works, FailsAtOnce, EndsAtOnce };

    std::function<QList<Json>()> read = [] { return QList<Json>{}; };
    // Gets the 1-based number of the watch, so a script can answer the first one differently from
    // the later ones.
    std::function<Live(int)> live = [](int) { return Live::Works; };
    QList<Json> liveRows;
    QStringList events; // "fetch", "watch", "watch-cancelled"
    QList<qint64> fetchTimes;
    QElapsedTimer clock;
    // Stays empty until a watch runs with Works. Tests push further lists through it, as a server
    // would after the first one.
    std::optional<StreamSink<QList<Json>>> lastSink;

    FakeSource() { clock.start(); }

    QCoro::Task<QList<Json>> fetchRows(QString table, RowFilter filter) override {
        EXPECT_EQ(table, QStringLiteral("orders"));
        EXPECT_EQ(filter.column, QStringLiteral("store_id"));
        EXPECT_EQ(filter.value, QStringLiteral("s1"));
        events << "fetch";
        fetchTimes << clock.elapsed();
        // Suspending first lets the read finish from the event loop, like a real request. read()
        // runs after the pause, so what it throws reaches the caller through the awaited task.
        co_await platform::delay(1);
        co_return read();
    }

    platform::Stream<QList<Json>> watchRows(QString, RowFilter) override {
        events << "watch";
        // The event is appended before counting, so the first watch gets 1. count() compares whole
        // strings, so "watch-cancelled" entries do not raise the number.
        const int n = int(events.count("watch"));
        return platform::Stream<QList<Json>>([this, n](StreamSink<QList<Json>> sink) {
            // Registered ahead of the switch so that lists which fail or end at once record their
            // teardown too; the event sequences expected below contain that entry.
            sink.onCancel([this] { events << "watch-cancelled"; });
            switch (live(n)) {
            case Live::Works:
                lastSink = sink;
                sink.add(liveRows);
                break;
            case Live::FailsAtOnce:
                sink.addError(std::make_exception_ptr(RealtimeError(RealtimeError::Kind::ChannelError, "join refused")));
                sink.close();
                break;
            case Live::EndsAtOnce: sink.close(); break;
            }
        });
    }
};

struct CollectedSizes {
    QList<int> sizes; // one entry per emission: the converted value (the row count)
    bool done = false;
};

// Runs the stream for table "orders" and store "s1" against the scripted source. The test and the
// options share the source, so a test can change its script or read its events while a stream is
// running.
class RobustStream : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = runSync(platform::Prefs::instance());
        options.source = source;
        // Shortens the poll wait so that several cycles fit in a test. The logged text still says
        // "poll 10s" with 40 ms set here.
        options.pollWaitMs = 40;
    }

    void setPref(const QString &key, const QString &value) { runSync(prefs->setString(key, value)); }

    // The subscription writes into out by reference, so out must outlive it; the tests declare it
    // first, which makes it the later one to be destroyed. No error handler is passed, since
    // failures are looked for in the log.
    platform::Subscription listen(CollectedSizes &out, std::function<int(const QList<Json> &)> convert = countRows) {
        return robustStream<int>("orders", "s1", convert, options)
            .listen([&out](int n) { out.sizes << n; }, {}, [&out] { out.done = true; });
    }
    static int countRows(const QList<Json> &rows) { return int(rows.size()); }

    testsupport::AppEnvironment env;
    platform::Prefs *prefs = nullptr;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    RobustStreamOptions options;
    LogCapture log;
};

// The session key wins when both are set, and the legacy key counts again once the session key is
// removed. With neither key the result is nullopt, not an empty string.
TEST_F(RobustStream, CurrentStoreComesFromTheSessionKeyThenTheLegacyKey) {
    EXPECT_EQ(runSync(storeId()), std::nullopt);
    setPref("store_id", "legacy");
    EXPECT_EQ(runSync(storeId()), QStringLiteral("legacy"));
    setPref("auth_store_id", "current");
    EXPECT_EQ(runSync(storeId()), QStringLiteral("current"));
    runSync(prefs->remove("auth_store_id"));  // read anew on every call
    EXPECT_EQ(runSync(storeId()), QStringLiteral("legacy"));
}

TEST_F(RobustStream, NoStoreGivesOneEmptyListAndNoRequest) {
    QList<QList<Json>> lists;
    bool done = false;
    auto sub = storeRowStream<QList<Json>>(
                   "orders", [](const QList<Json> &rows) { return rows; }, options)
                   .listen([&](QList<Json> v) { lists << v; }, {}, [&] { done = true; });
    // Without a store the stream completes by itself after its one list, so the end is what to
    // wait for.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(lists, QList<QList<Json>>{QList<Json>{}});
    EXPECT_TRUE(source->events.isEmpty());

    setPref("store_id", "s1");  // only the legacy key
    CollectedSizes got;
    auto live = storeRowStream<int>("orders", countRows, options).listen([&](int n) { got.sizes << n; });
    // The fake's fetch and live list are both empty by default, so the two emissions are zeros.
    // Reaching two shows that the legacy key is enough to start the real stream.
    ASSERT_TRUE(waitUntil([&] { return got.sizes.size() == 2; }));
}

TEST_F(RobustStream, HealthyStartEmitsTheFetchThenTheLiveList) {
    source->read = [] { return QList<Json>{{{"id", 1}}}; };
    source->liveRows = {{{"id", 1}}, {{"id", 2}}};
    CollectedSizes got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return got.sizes.size() == 2; }));
    EXPECT_EQ(got.sizes, (QList<int>{1, 2}));
    EXPECT_EQ(source->events, (QStringList{"fetch", "watch"}));
    // An empty live list is a value like any other: it must come out as 0 rather than be skipped.
    source->lastSink->add({});
    ASSERT_TRUE(waitUntil([&] { return got.sizes.size() == 3; }));
    EXPECT_EQ(got.sizes.last(), 0);
    EXPECT_EQ(log.count("[RobustStream]"), 0);
}

TEST_F(RobustStream, FailedInitialFetchIsPrintedAndTheLiveListFollows) {
    source->read = []() -> QList<Json> { throw BackendError(500, "XX000", "boom"); };
    source->liveRows = {{{"id", 1}}};
    CollectedSizes got;
    auto sub = listen(got);
    // The failed read emits nothing, so the first size to arrive is that of the live list.
    ASSERT_TRUE(waitUntil([&] { return got.sizes.size() == 1; }));
    EXPECT_EQ(log.matching("[RobustStream]"), QStringList{"[RobustStream] Initial fetch err on orders: boom (XX000, HTTP 500)"});
}

TEST_F(RobustStream, RealtimeFailingEveryTimeReadsTwicePerCycle) {
    source->live = [](int) { return FakeSource::Live::FailsAtOnce; };
    source->read = [] { return QList<Json>{{{"id", 1}}}; };
    CollectedSizes got;
    auto sub = listen(got);
    // The cancel that follows falls into the wait after the third failure, so no further poll
    // joins the events.
    ASSERT_TRUE(waitUntil([&] { return log.count("Realtime err") == 3; }));
    sub.cancel();
    // One initial read, then two polls after each of the first two failures: 1 + 2 + 2 = 5
    // fetches, which also gives the five sizes of 1 below.
    EXPECT_EQ(source->events, (QStringList{"fetch", "watch", "watch-cancelled", "fetch", "fetch", "watch",
                                           "watch-cancelled", "fetch", "fetch", "watch", "watch-cancelled"}));
    EXPECT_EQ(log.matching("[RobustStream]"),
              QStringList(3, "[RobustStream] Realtime err on orders: join refused. Falling back to poll 10s."));
    EXPECT_EQ(got.sizes, (QList<int>{1, 1, 1, 1, 1}));
    // Each poll waits its turn: 1 and 2 waits after the failure.
    ASSERT_EQ(source->fetchTimes.size(), 5);
    EXPECT_GE(source->fetchTimes[1] - source->fetchTimes[0], 35);  // timers may fire a little early
    EXPECT_GE(source->fetchTimes[2] - source->fetchTimes[1], 35);
}

TEST_F(RobustStream, ConversionFailuresCountAsTheirStepsFailure) {
    source->read = [] { return QList<Json>{{{"id", 1}}}; };
    source->liveRows = {{{"bad", true}}};
    // The first watch delivers a list whose conversion throws. Later ones are refused outright, so
    // the second failure has another text and just the first entry is compared.
    source->live = [](int n) { return n == 1 ? FakeSource::Live::Works : FakeSource::Live::FailsAtOnce; };
    CollectedSizes got;
    auto sub = listen(got, [](const QList<Json> &rows) -> int {
        for (const auto &r : rows)
            if (r.contains("bad")) throw std::runtime_error("bad row");
        return int(rows.size());
    });
    ASSERT_TRUE(waitUntil([&] { return log.count("Realtime err") == 2; }));
    sub.cancel();
    EXPECT_EQ(log.matching("[RobustStream]").value(0),
              QStringLiteral("[RobustStream] Realtime err on orders: bad row. Falling back to poll 10s."));

    log.clear();
    // The source keeps its events from the first half, so the watch number is already past 1 and
    // each watch from here on fails at once.
    source->read = [] { return QList<Json>{{{"bad", true}}}; };
    CollectedSizes quiet;
    auto again = listen(quiet, [](const QList<Json> &) -> int { throw std::runtime_error("bad row"); });
    ASSERT_TRUE(waitUntil([&] { return log.count("Realtime err") == 2; }));
    again.cancel();
    // Polls ran between the two realtime failures and threw in the conversion as well. A count of
    // 1 shows that the initial read alone logs its failure.
    EXPECT_EQ(log.count("Initial fetch err on orders: bad row"), 1);
    EXPECT_TRUE(quiet.sizes.isEmpty());  // polls that fail to convert are skipped silently
    EXPECT_EQ(log.count("Realtime err"), 2);
}

TEST_F(RobustStream, LiveListThatEndsIsFollowedAgainAtOnce) {
    source->live = [](int n) { return n == 1 ? FakeSource::Live::EndsAtOnce : FakeSource::Live::Works; };
    source->liveRows = {{{"id", 1}}};
    CollectedSizes got;
    auto sub = listen(got);
    // The sizes are 0 from the fetch and 1 from the second live list. A list that ends without an
    // error causes neither a poll nor a log line before the next watch.
    ASSERT_TRUE(waitUntil([&] { return got.sizes.size() == 2; }));
    EXPECT_EQ(source->events, (QStringList{"fetch", "watch", "watch-cancelled", "watch"}));
    EXPECT_EQ(log.count("[RobustStream]"), 0);
    EXPECT_FALSE(got.done);
}

TEST_F(RobustStream, CancellingDuringAWaitStopsEverything) {
    source->live = [](int) { return FakeSource::Live::FailsAtOnce; };
    CollectedSizes got;
    auto sub = listen(got);
    ASSERT_TRUE(waitUntil([&] { return log.count("Realtime err") == 1; }));
    const auto emitted = got.sizes.size();
    sub.cancel();
    // 150 ms covers more than three poll waits of 40 ms, so a timer that survived the cancel would
    // show up as another fetch.
    testsupport::settle(150);
    EXPECT_EQ(source->events, (QStringList{"fetch", "watch", "watch-cancelled"}));
    EXPECT_EQ(got.sizes.size(), emitted);

    // Cancelling while live cancels the live list.
    source->live = [](int) { return FakeSource::Live::Works; };
    CollectedSizes live;
    auto sub2 = listen(live);
    // The second emission comes from the live list, so the cancel below hits an open list and not
    // a read or a wait.
    ASSERT_TRUE(waitUntil([&] { return live.sizes.size() == 2; }));
    sub2.cancel();
    EXPECT_EQ(source->events.last(), QStringLiteral("watch-cancelled"));
}

TEST_F(RobustStream, WithoutAClientEveryStepFailsAndTheCycleGoesOn) {
    BackendClient::setInstanceForTests(nullptr);
    ASSERT_FALSE(BackendClient::isInitialized());
    EXPECT_THROW(sb(), ClientUnavailable);
    options.source = nullptr;  // the real back-end source
    CollectedSizes got;
    auto sub = listen(got);
    // The second failure comes after the polls that follow the first, so reaching it shows that
    // failing reads do not break the loop.
    ASSERT_TRUE(waitUntil([&] { return log.count("Realtime err") == 2; }));
    sub.cancel();
    EXPECT_EQ(log.matching("[RobustStream]").value(0),
              QStringLiteral("[RobustStream] Initial fetch err on orders: Chưa khởi tạo kết nối máy chủ"));
    EXPECT_EQ(log.matching("[RobustStream]").value(1),
              QStringLiteral("[RobustStream] Realtime err on orders: Chưa khởi tạo kết nối máy chủ. Falling back to poll 10s."));
    EXPECT_TRUE(got.sizes.isEmpty());
}

} // namespace
