// REST and storage requests against a loopback stand-in: what the server receives and how answers are read.
#include "Printers.h"
#include "FakeBackend.h"
#include "support/Async.h"
#include "support/Threads.h"

#include "platform/backend/BackendClient.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace platform::backend;
using testsupport::FakeBackend;
using testsupport::FakeReply;
using testsupport::FakeRequest;
using testsupport::runSync;

namespace {

// Each test gets a fresh server and client, so the recorded requests start out empty. The server
// is declared first because the client needs its address, and for the same reason it is destroyed
// last.
class Rest : public ::testing::Test {
protected:
    FakeBackend server;
    BackendClient sb{server.url(), QStringLiteral("anon")};
};

// Sends over a real connection the characters most easily damaged on the way: a plus, quotes,
// brackets, a percent sign and accented letters.
TEST_F(Rest, ValuesSurviveTheTripAndCountsAreRead) {
    server.onHttp = [](const FakeRequest &) {
        // The number after the slash is the total and the part before it the range returned, so
        // the count read is 57 although the body holds two rows. Status 206, a partial answer,
        // counts as success.
        return FakeReply::json(206, Json::array({{{"id", 1}}, {{"id", 2}}}), {{"Content-Range", "0-1/57"}});
    };
    const auto result = runSync(sb.from("orders")
                                    .select("id")
                                    .eq("phone", "+84 90")
                                    .gte("created_at", "2025-11-03T00:00:00+07:00")
                                    .in("note", Json{"a,b", "(c)", "say \"hi\""})
                                    .ilike("name", "*Cà phê 100%*")
                                    .count()
                                    .range(0, 1)
                                    .executeWithCount());
    ASSERT_EQ(server.requests.size(), 1);
    // A reference into the recorded list. It must not be used after the next request, which
    // appends to that list and may move its elements.
    const FakeRequest &r = server.requests.front();
    EXPECT_EQ(r.param("phone"), QStringLiteral("eq.+84 90"));
    EXPECT_EQ(r.param("created_at"), QStringLiteral("gte.2025-11-03T00:00:00+07:00"));
    EXPECT_EQ(r.param("note"), QStringLiteral(R"~(in.("a,b","(c)","say \"hi\""))~"));
    EXPECT_EQ(r.param("name"), QStringLiteral("ilike.*Cà phê 100%*"));
    EXPECT_EQ(r.header("Prefer"), "count=exact");
    EXPECT_EQ(result.status, 206);
    EXPECT_EQ(result.count, 57);
    EXPECT_EQ(result.data, Json::array({{{"id", 1}}, {{"id", 2}}}));

    // An empty result has no range, just "*", but its total is known: the count is 0, not absent.
    server.onHttp = [](const FakeRequest &) { return FakeReply::json(200, Json::array(), {{"Content-Range", "*/0"}}); };
    EXPECT_EQ(runSync(sb.from("orders").count().executeWithCount()).count, 0);
    // Here the total is unknown as well, and the count must stay unset rather than become 0.
    server.onHttp = [](const FakeRequest &) { return FakeReply::json(200, Json::array(), {{"Content-Range", "*/*"}}); };
    EXPECT_EQ(runSync(sb.from("orders").executeWithCount()).count, std::nullopt);
}

// executeAll reads pages until one comes back shorter than the page size. Five rows in pages of
// two take three requests, at offsets 0, 2 and 4, and the last returns a single row.
TEST_F(Rest, ReadingEveryRowGoesPageByPage) {
    Json table = Json::array();
    for (int i = 1; i <= 5; ++i) table.push_back({{"id", i}});
    // Serves slices of the table, held by reference so that the row erased further down is gone
    // from later answers too. A missing offset reads as 0, and a missing limit means at most 1000
    // rows.
    server.onHttp = [&table](const FakeRequest &r) {
        const int offset = r.param("offset").toInt();
        const int limit = r.param("limit").isEmpty() ? 1000 : r.param("limit").toInt();
        Json page = Json::array();
        for (int i = offset; i < std::min<int>(int(table.size()), offset + limit); ++i) page.push_back(table[i]);
        return FakeReply::json(200, page);
    };
    const QList<Json> all =
        runSync(sb.from("stock_movements").eq("store_id", "s1").order("created_at").executeAll({"id"}, 2));
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.last()["id"], 5);
    ASSERT_EQ(server.requests.size(), 3);
    // The key column is added behind the caller's own order as a tie-breaker. Rows with an equal
    // created_at could otherwise change places between two requests, and one might be read twice
    // or not at all.
    EXPECT_EQ(server.requests[0].param("order"), QStringLiteral("created_at.desc.nullslast,id.asc.nullslast"));
    EXPECT_EQ(server.requests[2].param("offset"), QStringLiteral("4"));
    EXPECT_EQ(server.requests[2].param("limit"), QStringLiteral("2"));

    // A full last page costs one more (empty) read; a read with its own limit is one request.
    table.erase(table.begin());
    server.requests.clear();
    // Four rows come as 2, 2 and 0. The second page is full, so only the empty third shows that
    // the table has ended.
    EXPECT_EQ(runSync(sb.from("t").executeAll({"id"}, 2)).size(), 4);
    EXPECT_EQ(server.requests.size(), 3);
    server.requests.clear();
    // The caller's limit of 3 is larger than the page size of 2, and is still sent as a single
    // request.
    EXPECT_EQ(runSync(sb.from("t").limit(3).executeAll({"id"}, 2)).size(), 3);
    EXPECT_EQ(server.requests.size(), 1);
}

// single() wants exactly one row; maybeSingle() also accepts none and then returns null. More than
// one is an error for both.
TEST_F(Rest, SingleAndMaybeSingle) {
    Json rows = Json::array();
    // Answers as PostgREST does: if one object is asked for and the number of rows is not 1, it
    // sends a 406. Zero rows and two rows get the same status and code, so the details text is all
    // that tells them apart.
    server.onHttp = [&rows](const FakeRequest &r) {
        if (r.header("Accept") == "application/vnd.pgrst.object+json") {
            if (rows.size() == 1) return FakeReply::json(200, rows[0]);
            return FakeReply::json(
                406, {{"code", "PGRST116"},
                      {"message", "Cannot coerce the result to a single JSON object"},
                      {"details", QStringLiteral("The result contains %1 rows").arg(rows.size()).toStdString()},
                      {"hint", nullptr}});
        }
        return FakeReply::json(200, rows);
    };
    const Json one = {{"id", "a"}};

    rows = Json::array();
    // Two ways to the same null: a read gets an empty list and counts it in the client, while a
    // write gets the 406 and has to recognise it as "no row".
    EXPECT_EQ(runSync(sb.from("t").maybeSingle().execute()), Json(nullptr));
    EXPECT_EQ(runSync(sb.from("t").update(one).select().maybeSingle().execute()), Json(nullptr));
    try {
        runSync(sb.from("t").single().execute());
        // Reached only if nothing was thrown. Without it the test would pass silently when the
        // error is missing, as the checks sit in the catch block.
        ADD_FAILURE() << "no error for zero rows";
    } catch (const BackendError &e) {
        EXPECT_TRUE(e.isNotSingular());
        EXPECT_EQ(e.status(), 406);
    }

    rows = Json::array({one});
    EXPECT_EQ(runSync(sb.from("t").single().execute()), one);
    EXPECT_EQ(runSync(sb.from("t").maybeSingle().execute()), one);

    rows = Json::array({one, one});
    // The read finds two rows in a plain list, so this error comes from the client's own count.
    // The write in the next check is refused by the server instead.
    EXPECT_THROW(runSync(sb.from("t").maybeSingle().execute()), BackendError);
    EXPECT_THROW(runSync(sb.from("t").update(one).select().maybeSingle().execute()), BackendError);
}

TEST_F(Rest, EmptyAnswersErrorsAndFunctions) {
    server.onHttp = [](const FakeRequest &r) {
        // The order of these checks matters: function calls are POST requests too, so their paths
        // have to be matched before the general POST branch that answers with a conflict.
        if (r.path.endsWith("/rpc/next_number")) return FakeReply::json(200, 42);
        if (r.path.endsWith("/rpc/void_fn")) return FakeReply{204, {}, {}, false};
        if (r.path.endsWith("/private"))
            return FakeReply::json(401, {{"code", "PGRST301"}, {"message", "Expected 3 parts in JWT; got 1"}},
                                   {{"WWW-Authenticate", "Bearer error=\"invalid_token\""}});
        if (r.method == "POST")
            return FakeReply::json(
                409, {{"code", "23505"}, {"message", "duplicate key"}, {"details", "Key (id)"}, {"hint", nullptr}});
        return FakeReply{204, {}, {}, false};
    };
    // A function may return a bare value, which is handed on as that JSON value and not wrapped in
    // a list or an object.
    EXPECT_EQ(runSync(sb.rpc("next_number", {{"p_store_id", "s"}}).execute()), Json(42));
    // Status 204 has no body to parse; it is read as null and not as malformed JSON.
    EXPECT_EQ(runSync(sb.rpc("void_fn").execute()), Json(nullptr));
    try {
        runSync(sb.from("private").execute());
        ADD_FAILURE() << "no error";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.code(), QStringLiteral("PGRST301"));
    }
    EXPECT_EQ(runSync(sb.from("t").update({{"a", 1}}).eq("id", 1).execute()), Json(nullptr));
    // The last recorded request is the update just made, so this is the body the server really
    // got.
    EXPECT_EQ(server.requests.back().json(), Json({{"a", 1}}));
    try {
        runSync(sb.from("t").insert({{"id", 1}}).execute());
        ADD_FAILURE() << "no error";
    } catch (const BackendError &e) {
        // 23505 is PostgreSQL's code for a unique violation. The server's code, status and details
        // all stay readable on the exception.
        EXPECT_TRUE(e.isDuplicate());
        EXPECT_EQ(e.status(), 409);
        EXPECT_EQ(e.detailsText(), QStringLiteral("Key (id)"));
    }
}

// Two ways of getting no answer, a refused connection and silence, raise the same exception type;
// isTimeout() separates them.
TEST_F(Rest, NoAnswerIsANetworkError) {
    quint16 closedPort = 0;
    {
        // Port 0 lets the system choose a free port. Its number is kept while the listener is
        // closed at the end of this block, which leaves a port where nobody answers.
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        closedPort = probe.serverPort();
    }
    BackendClient offline(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), QStringLiteral("anon"));
    try {
        runSync(offline.from("t").execute());
        ADD_FAILURE() << "no error";
    } catch (const NetworkError &e) {
        EXPECT_FALSE(e.isTimeout());
        // Compares the beginning alone, so further detail may follow the fixed text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Không kết nối được máy chủ")));
    }

    // The request is accepted and recorded but its reply is held and never released, so the
    // client's own time limit is what ends the wait.
    server.onHttp = [](const FakeRequest &) {
        FakeReply r = FakeReply::json(200, Json::array());
        r.hold = true;
        return r;
    };
    sb.setRequestTimeoutMs(150);
    try {
        runSync(sb.from("t").execute());
        ADD_FAILURE() << "no error";
    } catch (const NetworkError &e) {
        EXPECT_TRUE(e.isTimeout());
    }
}

// A request nobody answers keeps its wait, and the client's core, alive; the HTTP stack and its thread still end
// with the client (a thread left running when the program ends crashed it on its way out).
TEST_F(Rest, AClientGoneWithARequestInFlightLeavesNoHttpThread) {
    using testsupport::kHttpThreadName;
    // Taken before the client below exists, as the baseline for both later checks: one more thread
    // while the request runs, and the same number once the client is gone.
    const int before = testsupport::threadsNamedLeft(kHttpThreadName); // earlier tests' stacks have ended
    server.onHttp = [](const FakeRequest &) {
        FakeReply r = FakeReply::json(200, Json::array());
        r.hold = true;
        return r;
    };
    {
        BackendClient client(server.url(), QStringLiteral("anon"));
        // A QCoro task starts running when it is called, so the request goes out although nothing
        // awaits it here. The task is kept in a variable and dropped, still unfinished, at the end
        // of the block.
        QCoro::Task<Json> pending = client.from("orders").execute();
        // Makes sure the request has reached the server. Otherwise the client could be destroyed
        // before anything was in flight, and the test would miss its case.
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests.size() == 1; }));
        EXPECT_EQ(testsupport::threadsNamed(kHttpThreadName), before + 1);
    }
    EXPECT_EQ(testsupport::threadsNamedLeft(kHttpThreadName), before);
}

TEST_F(Rest, StorageRequestsAndAnswers) {
    server.onHttp = [](const FakeRequest &r) {
        // Matches the special cases first; other requests get the upload answer with a fixed Key.
        // That Key is what upload() returns, whichever path was sent.
        if (r.path == QLatin1String("/storage/v1/object/list/staff-photos"))
            return FakeReply::json(200, Json::array({{{"name", "2025-01-01_a.jpg"}, {"id", "x"}}}));
        if (r.method == "DELETE") return FakeReply::json(200, Json::array({{{"name", "a/b.png"}}}));
        if (r.path.endsWith("/exists.png"))
            return FakeReply::json(
                400, {{"statusCode", "409"}, {"error", "Duplicate"}, {"message", "The resource already exists"}});
        return FakeReply::json(200, {{"Id", "uuid"}, {"Key", "product-images/a b/c.png"}});
    };
    auto bucket = sb.storage().from("product-images");
    // The leading slash and the doubled one are dropped before sending, while the space inside a
    // name is kept, as the recorded path below shows.
    EXPECT_EQ(runSync(bucket.upload("/a b//c.png", "PNG", {.contentType = "image/png"})),
              QStringLiteral("product-images/a b/c.png"));
    // A copy, not a reference, as further requests will be added to the recorded list.
    const FakeRequest up = server.requests.back();
    EXPECT_EQ(up.method, "POST");
    EXPECT_EQ(up.path, QStringLiteral("/storage/v1/object/product-images/a b/c.png"));
    EXPECT_EQ(up.header("Content-Type"), "image/png");
    // Neither this header nor x-upsert was set by the caller: an hour of caching and no
    // overwriting are the defaults, and both are sent explicitly.
    EXPECT_EQ(up.header("cache-control"), "max-age=3600");
    EXPECT_EQ(up.header("x-upsert"), "false");
    EXPECT_EQ(up.body, "PNG");

    runSync(bucket.upload("x.png", "1", {.upsert = true}));
    EXPECT_EQ(server.requests.back().header("x-upsert"), "true");

    try {
        runSync(bucket.upload("exists.png", "1"));
        ADD_FAILURE() << "no error";
    } catch (const StorageError &e) {
        // Two different numbers: statusCode() is the text the storage service puts in its JSON,
        // here 409 for a duplicate, while status() is the HTTP status, here 400.
        EXPECT_EQ(e.statusCode(), QStringLiteral("409"));
        EXPECT_EQ(e.status(), 400);
    }

    const Json listed = runSync(sb.storage().from("staff-photos").list("staff-photos/s1/", {.limit = 100}));
    EXPECT_EQ(listed.size(), 1u);
    // The trailing slash of the folder is removed, and the offset and sort order left out by the
    // caller are filled in with 0 and name ascending.
    EXPECT_EQ(server.requests.back().json(), Json({{"prefix", "staff-photos/s1"},
                                                   {"limit", 100},
                                                   {"offset", 0},
                                                   {"sortBy", {{"column", "name"}, {"order", "asc"}}}}));

    // Two paths are asked for and one comes back: the answer lists what was deleted, and a file
    // that was not there is no error.
    EXPECT_EQ(runSync(bucket.remove({"a/b.png", "missing.png"})).size(), 1u);
    EXPECT_EQ(server.requests.back().json(), Json({{"prefixes", {"a/b.png", "missing.png"}}}));
    // The paths to delete travel in the body as prefixes, so the URL names the bucket alone.
    EXPECT_EQ(server.requests.back().path, QStringLiteral("/storage/v1/object/product-images"));

    // A path that could leave its folder is refused before anything is sent.
    const auto sent = server.requests.size();
    // Both paths climb out with "..", the second only after going into a folder: "a/../../b" ends
    // one level above where it began.
    EXPECT_THROW(runSync(bucket.upload("../other/x.png", "1")), StorageError);
    EXPECT_THROW(runSync(bucket.remove({"a/../../b"})), StorageError);
    // The unchanged number of requests shows that both were refused within the client.
    EXPECT_EQ(server.requests.size(), sent);

    // Spaces and pluses inside a name are escaped, as %20 and %2B, but the slashes between folders
    // stay as they are.
    EXPECT_EQ(bucket.getPublicUrl("ops_proofs/s1/2025-01-01/a b+c.jpg"),
              server.url().toString() +
                  "/storage/v1/object/public/product-images/ops_proofs/s1/2025-01-01/a%20b%2Bc.jpg");
}

} // namespace
