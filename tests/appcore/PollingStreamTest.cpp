#include "core/repositories/PollingStream.h"
#include "platform/errors/AppError.h"
#include "support/Async.h"

#include <gtest/gtest.h>

namespace {

int gFlakyReads = 0;

// Fails the first time, then answers the number of the read.
QCoro::Task<int> flakyRead() {
    ++gFlakyReads;
    if (gFlakyReads == 1) throw platform::AppError(QStringLiteral("Mất kết nối"));
    co_return gFlakyReads;
}

} // namespace

TEST(PollingStream, AFailedReadIsReportedAndTriedAgainLongBeforeTheInterval) {
    gFlakyReads = 0;
    QList<int> values;
    int errors = 0;
    // A ten-minute interval: only the sooner retry after a failure can bring the value within the wait.
    auto sub = app::pollingStream<int>([] { return flakyRead(); }, 600000)
                   .listen([&](int v) { values << v; }, [&](std::exception_ptr) { ++errors; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !values.isEmpty(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(values, QList<int>{2});
    sub.cancel();
}
