// The page's shift list: whose shifts are read, how many, and that a list is never shown for another session.
#include "modules/chamcong/ChamCongProviders.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;

namespace {

// A null role and an explicit std::nullopt for the store are valid inputs; leaving the store out
// gives store-1.
SessionData session(const QString &role, std::optional<QString> store = QStringLiteral("store-1")) {
    SessionData s;
    s.userId = QStringLiteral("user-1");
    s.storeId = std::move(store);
    s.role = role;
    return s;
}

} // namespace

class ShiftListTest : public ::testing::Test {
protected:
    // Declared before env, whose initializer needs the server's address.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()), .startService = true}};
};

TEST_F(ShiftListTest, AMemberReadsTheirOwn30AManagerTheStores300) {
    server.onRequest = [](const Recorded &) { return Reply::json(Json::array()); };
    testsupport::LogCapture log;
    const ShiftHistory mine = testsupport::runSync(loadMyShifts(session(QStringLiteral("waiter"))));
    // The reply is always an empty array, so what this test really checks is the query sent and
    // the two log lines.
    EXPECT_TRUE(mine.shifts.isEmpty());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].query.contains(QStringLiteral("limit=30")));
    EXPECT_TRUE(server.requests[0].query.contains(QStringLiteral("user_id=eq.user-1")));
    EXPECT_EQ(log.count(QStringLiteral("[ChamCong] getShifts → storeId=store-1 | isManager=false | role=waiter")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[ChamCong] getShifts ← 0 ca")), 1);

    // Cleared so that index 0 below is the manager's request and not the member's.
    server.requests.clear();
    testsupport::runSync(loadMyShifts(session(QStringLiteral("manager"))));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].query.contains(QStringLiteral("limit=300")));
    // A manager's read carries no user filter at all: the 300 rows are shared by the whole store's
    // staff.
    EXPECT_FALSE(server.requests[0].query.contains(QStringLiteral("user_id=eq.")));
}

TEST_F(ShiftListTest, WithoutAStoreTheListIsEmptyAndSaysSo) {
    testsupport::LogCapture log;
    const ShiftHistory none = testsupport::runSync(loadMyShifts(session(QString(), std::nullopt)));
    EXPECT_TRUE(none.shifts.isEmpty());
    // Without a store id nothing is sent; the empty list is made on the spot, and the log line is
    // the only sign of why it is empty.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("[ChamCong] ⚠️ storeId=null | userId=user-1 | role=null | isOwner=false")),
              1);
}

TEST_F(ShiftListTest, AListBelongsToTheSessionItWasReadFor) {
    ShiftHistory history;
    // The history carries a key made from the session it was read for, and shiftsOf hands out the
    // list only when the asking session gives the same key.
    history.owner = historyOwner(session(QStringLiteral("waiter")));
    history.shifts.append(ShiftRecord{});
    const auto value = platform::state::AsyncValue<ShiftHistory>::data(history);
    EXPECT_NE(shiftsOf(value, session(QStringLiteral("waiter"))), nullptr);
    // The same user in another store gets null, not the old store's shifts.
    EXPECT_EQ(shiftsOf(value, session(QStringLiteral("waiter"), QStringLiteral("store-2"))), nullptr);
    EXPECT_EQ(shiftsOf(value, session(QStringLiteral("manager"))), nullptr); // the manager's list is another
    // After signing out no list may be shown, even though the value still holds one.
    EXPECT_EQ(shiftsOf(value, std::nullopt), nullptr);
    // While it reads again, the old list stays.
    const auto reloading = platform::state::AsyncValue<ShiftHistory>::reloading(value);
    // Reloading wraps the earlier value, owner key included, so the same check passes and the page
    // need not go blank between reads.
    EXPECT_NE(shiftsOf(reloading, session(QStringLiteral("waiter"))), nullptr);
}
