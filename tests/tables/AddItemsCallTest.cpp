// How the device calls add_session_items: a lost answer is sent again with the same request id (the back end
// applies it once), a refusal reaches the caller with nothing written directly, and the per-session write lock
// holds a second add until the first is done.
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/HttpRecorder.h"
#include "support/LogCapture.h"

#include "modules/ban/repository/BanRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using app::ban::BanRepository;
using app::ban::SessionItemToAdd;
using testsupport::HttpRecorder;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::runSync;

namespace {

const QString kSession = QStringLiteral("5f0c8a1e-0000-4000-8000-000000000001");
const QString kProduct = QStringLiteral("5f0c8a1e-0000-4000-8000-0000000000aa");

class AddItemsCall : public ::testing::Test {
protected:
    // The time-out of 300 ms keeps held answers cheap, since a try that gets no answer fails after
    // that time. The installed store id s1 is the one the calls carry as p_store_id.
    AddItemsCall() : client(server.url(), QStringLiteral("anon")) {
        client.setRequestTimeoutMs(300);
        testsupport::FixedStoreSource::install(QStringLiteral("s1"));
    }
    // The store source is set through a free function and outlives the fixture, so it is cleared
    // here or the next test would start with this one's store.
    ~AddItemsCall() override { platform::backend::setStoreIdSource(nullptr); }

    QList<Recorded> calls(const QString &path) const {
        QList<Recorded> out;
        for (const Recorded &r : server.requests)
            if (r.path.endsWith(path)) out << r;
        return out;
    }

    // One line without note or modifiers, which go out as null in the request body; the tests vary
    // just the quantity.
    static QList<SessionItemToAdd> coffee(double quantity) {
        return {SessionItemToAdd{kProduct, QStringLiteral("Cà phê"), 25000, quantity, std::nullopt, std::nullopt}};
    }

    // The order of these three members matters: the client is built from the server's url and the
    // repository from a pointer to the client, and they are destroyed in reverse. With retries at
    // 2 a lost call is sent three times in all.
    HttpRecorder server;
    platform::backend::BackendClient client;
    BanRepository repo{&client, {.lockStepMs = 10, .retries = 2}};
};

TEST_F(AddItemsCall, ALostAnswerIsSentAgainWithTheSameRequestId) {
    // Relies on a request being recorded before its handler runs: the first try sees a count of 1
    // and is held until it times out, the second sees 2 and is answered.
    server.onRequest = [this](const Recorded &r) {
        if (calls(QStringLiteral("/rpc/add_session_items")).size() == 1 && r.path.endsWith("add_session_items"))
            return Reply{.hold = true};
        return Reply::json(Json{{"applied", true}});
    };
    runSync(repo.addSessionItems(coffee(2), kSession));

    const QList<Recorded> sent = calls(QStringLiteral("/rpc/add_session_items"));
    ASSERT_EQ(sent.size(), 2);
    // Comparing the whole bodies proves the request id is reused without the test having to know
    // its value.
    EXPECT_EQ(sent[0].json(), sent[1].json()) << "same request id, same items";
    const Json body = sent[0].json();
    EXPECT_EQ(body["p_store_id"], "s1");
    EXPECT_EQ(body["p_session_id"], kSession.toStdString());
    EXPECT_TRUE(body["p_request_id"].is_string());
    // Compares the dumped text, so key order counts, and the double quantity 2 has to go out as 2,
    // not 2.0.
    EXPECT_EQ(body["p_items"].dump(),
              R"([{"productId":")" + kProduct.toStdString() +
                  R"(","productName":"Cà phê","price":25000,"quantity":2,"note":null,"modifiersJson":null}])");
    EXPECT_TRUE(BanRepository::_activeSessionWrites().isEmpty());
}

TEST_F(AddItemsCall, AFailureReachesTheCallerAndNothingIsWrittenDirectly) {
    const Reply answers[] = {
        Reply::json(Json{{"code", "PGRST202"}, {"message", "Could not find the function"}}, 404),
        Reply::json(Json{{"code", "PT409"}, {"message", "Bàn này không còn mở"}}, 409),
        Reply{.hold = true},
    };
    // The requests are cleared on every turn, so the count after the loop belongs to the held
    // answer alone: one try and two retries make 3.
    for (const Reply &answer : answers) {
        SCOPED_TRACE(answer.status);
        server.requests.clear();
        // Any other path gets an empty list, so a fallback that read or wrote the lines itself
        // would succeed and show up in the check on /ban_session_items.
        server.onRequest = [answer](const Recorded &r) {
            if (r.path.endsWith("add_session_items")) return answer;
            return Reply::json(Json::array());
        };
        EXPECT_THROW(runSync(repo.addSessionItems(coffee(1), kSession)), platform::backend::BackendError);
        EXPECT_TRUE(calls(QStringLiteral("/ban_session_items")).isEmpty()) << "no merge on the device";
        EXPECT_TRUE(BanRepository::_activeSessionWrites().isEmpty());
    }
    EXPECT_EQ(calls(QStringLiteral("/rpc/add_session_items")).size(), 3) << "a time-out is tried three times in all";
}

TEST_F(AddItemsCall, AnAddWaitsWhileAnotherWriteOfTheSessionHoldsTheLock) {
    server.onRequest = [](const Recorded &) { return Reply::json(Json{{"applied", true}}); };
    BanRepository::_activeSessionWrites().insert(kSession); // another add of this session in progress
    auto done = std::make_shared<bool>(false);
    // The repository and the flag are passed as parameters because those live in the coroutine's
    // frame; captures would be gone with the temporary lambda while the add is still waiting.
    [](BanRepository *r, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        co_await r->addSessionItems(coffee(1), kSession);
        *finished = true;
    }(&repo, done);
    testsupport::settle(150);
    EXPECT_FALSE(*done);
    EXPECT_TRUE(server.requests.isEmpty()) << "nothing is sent while the lock is held";
    BanRepository::_activeSessionWrites().remove(kSession);
    ASSERT_TRUE(testsupport::waitUntil([&] { return *done; }));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(BanRepository::_activeSessionWrites().isEmpty());
}

TEST_F(AddItemsCall, WithoutAStoreNothingIsLockedOrSent) {
    // Replaces the fixture's store s1 with none. The store must be looked up before the lock is
    // taken, or the session id could stay in the set after the error.
    testsupport::FixedStoreSource::install(std::nullopt);
    try {
        runSync(repo.addSessionItems(coffee(1), kSession));
        FAIL() << "expected an error";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), "Chưa chọn quán");
    }
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(BanRepository::_activeSessionWrites().isEmpty());
}

} // namespace
