/*
 * Checks how a refused or failed back-end function call reaches the caller. The server gives the
 * same error body under four statuses, callFunction throws, and the test looks at the exception's
 * type and at what failureOutcome makes of it.
 */
#include "AppcoreFixture.h"

#include "core/repositories/KeptSave.h"
#include "core/repositories/StoreCalls.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

using namespace appcoretest;
using testsupport::runSync;

class StoreCallsTest : public AppcoreTest {};

// A function's refusal reaches the user in its own words; a time-out is no answer (a kept id stays kept).
TEST_F(StoreCallsTest, RefusalsBecomeTheServersWordsAndATimeOutStaysUnknown) {
    // ownWords selects the expected type: AppError with the server's message, or BackendError with
    // the status.
    struct Case {
        int status;
        bool ownWords;
        app::rows::SaveOutcome outcome;
    } cases[] = {
        {409, true, app::rows::SaveOutcome::Refused},
        {403, true, app::rows::SaveOutcome::Refused},
        {408, false, app::rows::SaveOutcome::Unknown},
        {500, false, app::rows::SaveOutcome::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        server.onRequest = [&](const Recorded &) {
            return Reply::json(Json{{"code", "PT409"}, {"message", "Bàn này không còn mở"}}, c.status);
        };
        // Kept as a pointer because the same exception is used twice, rethrown for its type and
        // then passed to failureOutcome.
        std::exception_ptr failure;
        try {
            runSync(app::rows::callFunction(QStringLiteral("open_table_session"), Json::object()));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        try {
            // An exception of any other type leaves this block uncaught and fails the test.
            std::rethrow_exception(failure);
        } catch (const platform::AppError &e) {
            EXPECT_TRUE(c.ownWords);
            EXPECT_EQ(e.message(), QStringLiteral("Bàn này không còn mở"));
        } catch (const platform::backend::BackendError &e) {
            EXPECT_FALSE(c.ownWords);
            EXPECT_EQ(e.status(), c.status);
        }
        EXPECT_EQ(app::rows::failureOutcome(failure), c.outcome);
    }
}
