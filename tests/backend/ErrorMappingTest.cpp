// Database errors as the client sees them: limits reached by client input are 4xx; a database that cannot be
// reached is 503 on REST and storage alike; server-side texts (which can name the data folder) stay in the log.
#include <gtest/gtest.h>

#include "rest/ErrorMapping.h"
#include "storage/StorageError.h"

using backend::db::DbError;

// Feeds hand-built database errors to the REST and storage mappers, so no query runs here. The
// first test takes a table of SQLSTATEs, compares the status each surface gives, then searches
// both bodies for server paths. The second keeps SQLSTATE 42501 and varies the message, because
// there the text decides what the client is told. The cases share no state, so their order does
// not matter.
TEST(ErrorMapping, ClientLimitsAre4xxAndServerTextsStayInside) {
    const std::string socketText = "connection to server on socket \"/tmp/velico-pg-1/.s.PGSQL.5432\" failed";
    struct Case {
        DbError error;
        int rest;          // REST status
        int storage;       // storage HTTP status
        // Compared on the REST body only; the storage body is just searched for paths.
        bool textIsShown;  // the database's message reaches the client
    };
    // The surfaces may disagree on one error: 54000 is 413 on REST but 400 on storage, and PT503
    // gives 503 on REST while storage answers 500.
    const std::vector<Case> cases = {
        {DbError("54000", "index row size 5016 exceeds btree version 4 maximum 2704"), 413, 400, true},
        {DbError("54001", "stack depth limit exceeded"), 400, 400, true},
        {DbError("54011", "target lists can have at most 1664 entries"), 400, 400, true},
        {DbError("08006", socketText), 503, 503, false},
        {DbError("08001", socketText), 503, 503, false},
        {DbError("57P03", "the database system is starting up"), 503, 503, false},
        {DbError("57P01", "terminating connection due to administrator command"), 503, 503, false},
        {DbError("XX000", "could not open file \"/var/lib/x/base/1/2\""), 500, 500, false},
        {DbError("PT503", "maintenance until noon"), 503, 500, true}, // a function's own status and text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.sqlstate());
        const auto rest = backend::rest::fromDbError(c.error, false);
        EXPECT_EQ(rest.status(), c.rest);
        const auto storage = backend::storage::fromDbError(c.error);
        EXPECT_EQ(storage.status(), c.storage);
        for (const auto *e : {&rest, &storage}) {
            const std::string body = e->body().dump();
            EXPECT_EQ(body.find("/tmp/"), std::string::npos) << body;
            EXPECT_EQ(body.find("/var/lib/"), std::string::npos) << body;
        }
        // Checks both directions: where the flag is false, a body that repeats the database's
        // message fails as well.
        EXPECT_EQ(rest.body()["message"] == c.error.message(), c.textIsShown) << rest.body().dump();
    }
}

TEST(ErrorMapping, RefusalsByGrantsAndRowSecurityAreToldInVietnamese) {
    const std::string denied = "Bạn không có quyền thực hiện thao tác này.";
    const std::string rowSecurity = "Bạn không có quyền ghi dữ liệu này của quán.";
    struct Case {
        std::string message;
        std::string shown;
    };
    // The first three rows name a function, a table and a column, yet expect one identical
    // sentence, so the object's name must not reach the client. The last row must pass through
    // unchanged.
    const std::vector<Case> cases = {
        {"permission denied for function wallet_spend", denied},
        {"permission denied for table balance_transactions", denied},
        {"permission denied for column stamp_total of relation customers", denied},
        {"new row violates row-level security policy for table \"products\"", rowSecurity},
        {"Bạn không có quyền \"Thanh toán\".", "Bạn không có quyền \"Thanh toán\"."}, // a function's own text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const auto signedIn = backend::rest::fromDbError(DbError("42501", c.message), false);
        EXPECT_EQ(signedIn.status(), 403);
        EXPECT_EQ(signedIn.body()["code"], "42501");
        EXPECT_EQ(signedIn.body()["message"], c.shown);
        // The same error is 401 instead of 403 when the second argument is true.
        EXPECT_EQ(backend::rest::fromDbError(DbError("42501", c.message), true).status(), 401);
    }
}
