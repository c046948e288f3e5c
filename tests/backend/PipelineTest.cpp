// A request's transaction goes to PostgreSQL as one pipeline with its statements prepared on the connection:
// results come back per statement, a failure skips the rest and leaves the connection usable, a statement that
// could not be prepared is not remembered, and plans follow the schema.
#include <gtest/gtest.h>

#include "World.h"
#include "db/PgConnection.h"

using namespace world;
using backend::db::DbError;
using backend::db::PgConnection;

TEST(Pipeline, ResultsPerStatementAndAFailureSkipsTheRest) {
    auto conn = adminConnection();
    const auto results = conn->pipeline({{"BEGIN", {}, false},
                                         {"SELECT $1::int + 1", {QByteArray("41")}, true},
                                         {"SELECT $1::text || '!'", {std::nullopt}, true},
                                         {"COMMIT", {}, false}});
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[1].value(0, 0), "42");
    EXPECT_TRUE(results[2].isNull(0, 0));

    conn->exec("CREATE TEMP TABLE t_pipe (v int CHECK (v > 0))");
    try {
        conn->pipeline({{"BEGIN", {}, false},
                        {"INSERT INTO t_pipe VALUES ($1::int)", {QByteArray("1")}, true},
                        {"INSERT INTO t_pipe VALUES ($1::int)", {QByteArray("-1")}, true},
                        {"INSERT INTO t_pipe VALUES ($1::int)", {QByteArray("2")}, true},
                        {"COMMIT", {}, false}});
        FAIL() << "the check violation was not thrown";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlstate(), "23514");
    }
    // the failed transaction is the caller's to end; nothing of it stays
    EXPECT_TRUE(conn->inTransaction());
    conn->exec("ROLLBACK");
    EXPECT_EQ(conn->exec("SELECT count(*) FROM t_pipe").value(0, 0), "0");
    EXPECT_EQ(conn->pipeline({{"SELECT $1::int + 1", {QByteArray("1")}, true}})[0].value(0, 0), "2");
}

TEST(Pipeline, AStatementThatCouldNotBePreparedIsPreparedAgainLater) {
    auto conn = adminConnection();
    const QByteArray read = "SELECT count(*) FROM t_pipe_later WHERE v > $1::int";
    EXPECT_THROW(conn->pipeline({{read, {QByteArray("0")}, true}}), DbError);
    conn->exec("CREATE TEMP TABLE t_pipe_later (v int); INSERT INTO t_pipe_later VALUES (1), (2)");
    EXPECT_EQ(conn->pipeline({{read, {QByteArray("0")}, true}})[0].value(0, 0), "2");
}

TEST(Pipeline, ManyDistinctStatementsKeepWorking) {
    auto conn = adminConnection();
    // more than the connection keeps prepared: they are dropped together and prepared afresh
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i) {
            const QByteArray sql = "SELECT $1::int + " + QByteArray::number(i);
            ASSERT_EQ(conn->pipeline({{sql, {QByteArray("1")}, true}})[0].value(0, 0), QByteArray::number(i + 1));
        }
    EXPECT_LE(conn->exec("SELECT count(*) FROM pg_prepared_statements").value(0, 0).toInt(), 256);
}

TEST(Pipeline, RestReadsFollowAColumnWhoseTypeChanged) {
    auto &be = testsupport::TestBackend::instance();
    be.exec("CREATE TABLE public.t_retyped (id int PRIMARY KEY, amount text); INSERT INTO public.t_retyped VALUES (1, '7');"
            "GRANT SELECT ON public.t_retyped TO anon");
    // every pooled connection prepares the read
    for (int i = 0; i < 20; ++i) {
        const auto r = Api::anon().get("/t_retyped?select=amount");
        ASSERT_EQ(r.status, 200) << r.body.constData();
        ASSERT_EQ(r.json(), Json::parse(R"([{"amount":"7"}])"));
    }
    be.exec("ALTER TABLE public.t_retyped ALTER COLUMN amount TYPE int USING amount::int");
    for (int i = 0; i < 20; ++i) {
        const auto r = Api::anon().get("/t_retyped?select=amount");
        ASSERT_EQ(r.status, 200) << r.body.constData();
        EXPECT_EQ(r.json(), Json::parse(R"([{"amount":7}])"));
    }
}
