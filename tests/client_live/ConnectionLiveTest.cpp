// What the client reports when the back end is slow or gone, and that it recovers when the back end returns.
#include "LiveWorld.h"
#include "support/Async.h"

#include "platform/backend/BackendError.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using namespace live;
using testsupport::runSync;

namespace {

template <typename T>
std::optional<NetworkError> networkErrorOf(QCoro::Task<T> task) {
    try {
        runSync(std::move(task));
    } catch (const NetworkError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "not a network error: " << e.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "the request did not fail";
    return std::nullopt;
}

} // namespace

TEST(LiveConnection, SlowAnswersTimeOut) {
    auto sb = client(LiveWorld::get().aliceToken);
    sb->setRequestTimeoutMs(300);
    const auto e = networkErrorOf(sb->rpc("cl_sleep", {{"seconds", 3}}).execute());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isTimeout());
    EXPECT_EQ(e->message(), "Máy chủ không phản hồi sau 1 giây");
    // the same client goes on working (given the usual time, which a busy machine may need)
    sb->setRequestTimeoutMs(30000);
    EXPECT_EQ(runSync(sb->rpc("cl_add", {{"a", 1}}).execute()), 2);
}

TEST(LiveConnection, DownIsAConnectionErrorAndRequestsWorkAgainAfterARestart) {
    const LiveWorld &w = LiveWorld::get();
    auto sb = client(w.aliceToken);
    const Json s1(w.s1.toStdString());
    // warm connections for reads and writes
    runSync(sb->from("cl_notes").select("id").limit(1).execute());
    runSync(sb->from("cl_notes").insert({{"store_id", s1}, {"body", uuid().toStdString()}}).execute());

    auto &be = testsupport::TestBackend::instance();
    be.stop();
    const auto down = networkErrorOf(sb->from("cl_notes").select("id").limit(1).execute());
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind(), NetworkError::Kind::Connection);
    EXPECT_TRUE(down->message().startsWith("Không kết nối được máy chủ")) << down->message().toStdString();

    be.start();
    const std::string body = uuid().toStdString();
    runSync(sb->from("cl_notes").insert({{"store_id", s1}, {"body", body}}).execute());
    EXPECT_EQ(runSync(sb->from("cl_notes").select("body").eq("body", body).execute()).size(), 1u);
}
