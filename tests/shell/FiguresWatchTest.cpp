// The store's figures feed raises the figures signal once per burst of changed versions, per kind, and not for an
// answer that changed nothing (a read again after a reconnect); the first answer raises both kinds.
#include "core/providers/FiguresSignal.h"
#include "main/shell/StoreFiguresWatch.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace app;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

class FiguresWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiet = StoreFiguresWatch::quietMs();
        longest = StoreFiguresWatch::maxWaitMs();
    }
    void TearDown() override {
        StoreFiguresWatch::quietMs() = quiet;
        StoreFiguresWatch::maxWaitMs() = longest;
    }
    FiguresSignal signal() { return env.container().read(figuresSignalProvider); }
    static QMap<QString, qint64> versions(qint64 sales, qint64 cashBook) {
        return {{QStringLiteral("sales"), sales}, {QStringLiteral("cash_book"), cashBook}};
    }

    testsupport::AppEnvironment env;
    int quiet = 0, longest = 0;
};

} // namespace

TEST_F(FiguresWatchTest, ABurstRaisesOnceForTheKindsItChanged) {
    StoreFiguresWatch::quietMs() = 40;
    StoreFiguresWatch::maxWaitMs() = 5000;
    StoreFiguresWatch watch;

    watch.handleVersions(versions(1, 1));
    ASSERT_TRUE(waitUntil([&] { return signal() == FiguresSignal{1, 1}; }));

    for (qint64 v = 2; v <= 6; ++v) watch.handleVersions(versions(v, 1));
    ASSERT_TRUE(waitUntil([&] { return signal().sales == 2; }));
    settle(150);
    EXPECT_EQ(signal(), (FiguresSignal{2, 1}));

    watch.handleVersions(versions(6, 2));
    ASSERT_TRUE(waitUntil([&] { return signal().cashBook == 2; }));
    EXPECT_EQ(signal().sales, 2u);

    // Read again with nothing new.
    watch.handleVersions(versions(6, 2));
    settle(150);
    EXPECT_EQ(signal(), (FiguresSignal{2, 2}));
}

TEST_F(FiguresWatchTest, AChangeThatKeepsComingIsReadAtTheLatestAfterTheLongestWait) {
    StoreFiguresWatch::quietMs() = 60000;
    StoreFiguresWatch::maxWaitMs() = 50;
    StoreFiguresWatch watch;
    watch.handleVersions(versions(1, 1));
    watch.handleVersions(versions(2, 1));
    ASSERT_TRUE(waitUntil([&] { return signal() == FiguresSignal{1, 1}; }));
}
