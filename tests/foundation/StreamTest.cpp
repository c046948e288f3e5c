/*
 * Drives a push stream from both ends: producers push values into a sink, and listeners gather
 * them in locals. One case uses a timed coroutine and has to wait for its values; the others push
 * directly and read the result at once. Cancelling the subscription or deleting the context object
 * must end delivery.
 */
#include "support/Async.h"

#include "platform/async/Delay.h"
#include "platform/async/Stream.h"

#include <gtest/gtest.h>

using platform::Stream;
using platform::StreamSink;

namespace {

QCoro::Task<> countEvery(StreamSink<int> sink, int ms) {
    for (int i = 0;; ++i) {
        sink.add(i);
        co_await platform::delay(ms);
        // Checked after the wait, so a cancel during the delay ends the loop before another add.
        if (sink.isCancelled()) co_return;
    }
}

TEST(Stream, CancellingStopsDeliveryAndRunsCleanup) {
    bool cleaned = false;
    Stream<int> s([&cleaned](StreamSink<int> sink) {
        sink.onCancel([&cleaned] { cleaned = true; });
        countEvery(sink, 5);
    });
    std::vector<int> got;
    auto sub = s.listen([&](int v) { got.push_back(v); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.size() >= 3; })) << got.size() << " values came";
    sub.cancel();
    // Read with no wait in between, so the cleanup has to run inside cancel().
    EXPECT_TRUE(cleaned);
    const auto n = got.size();
    testsupport::settle(50);
    EXPECT_EQ(got.size(), n);
}

TEST(Stream, MapConvertsAndReportsAThrowingConversionAsError) {
    auto mapped = Stream<int>([](StreamSink<int> sink) {
                      sink.add(1);
                      sink.add(0);
                      sink.close();
                  }).map<int>([](const int &v) {
        if (v == 0) throw std::runtime_error("zero");
        return v * 10;
    });
    std::vector<int> got;
    int errors = 0;
    bool done = false;
    auto sub = mapped.listen([&](int v) { got.push_back(v); }, [&](std::exception_ptr) { ++errors; },
                             [&] { done = true; });
    // 1 becomes 10; 0 throws and counts as one error, and the close still arrives after it.
    EXPECT_EQ(got, std::vector<int>{10});
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(done);
}

TEST(Stream, ContextGuardSilencesADestroyedListener) {
    auto *ctx = new QObject;
    std::shared_ptr<StreamSink<int>> keep;
    Stream<int> s([&keep](StreamSink<int> sink) { keep = std::make_shared<StreamSink<int>>(sink); });
    int got = 0;
    auto sub = s.listen([&](int) { ++got; }, {}, {}, ctx);
    keep->add(1);
    delete ctx;
    // sub is still held and not cancelled, so only the deletion of ctx can stop the 2.
    keep->add(2);
    EXPECT_EQ(got, 1);
}

} // namespace
