// Writes, functions, headers and store scoping through the client against the real back end.
#include "LiveWorld.h"
#include "support/Async.h"

#include "platform/backend/BackendError.h"

#include <gtest/gtest.h>

using namespace platform::backend;
using namespace live;
using testsupport::runSync;

namespace {


// T follows from the task, so the helper is not tied to Json results. A request that succeeds
// fails the test here, and the error with status 0 lets the caller's checks run on.
template <typename T>
BackendError errorOf(QCoro::Task<T> task) {
    try {
        runSync(std::move(task));
    } catch (const BackendError &e) {
        return e;
    }
    ADD_FAILURE() << "the request did not fail";
    return BackendError(0, {}, {});
}

// Counts notes through the test back end's own SQL call and not through the client, so the check
// does not rest on the code under test. where is pasted in as SQL, so string values must bring
// their quotes.
int superCount(const QString &where) {
    return testsupport::TestBackend::instance()
        .scalar(QStringLiteral("SELECT count(*) FROM public.cl_notes WHERE ") + where)
        .toInt();
}

} // namespace

TEST(LiveWrite, InsertUpdateDeleteReturnWhatWasWritten) {
    auto sb = client(LiveWorld::get().aliceToken);
    // A fresh id in the bodies keeps these rows apart from those of other tests in the same table,
    // and lets LIKE find this test's rows only.
    const QString tag = uuid();
    const Json rows = Json::array({{{"store_id", s1()}, {"body", (tag + "-a").toStdString()}, {"n", 1}},
                                   {{"store_id", s1()}, {"body", (tag + "-b").toStdString()}}});
    // without select(): nothing comes back
    EXPECT_TRUE(runSync(sb->from("cl_notes").insert(rows).execute()).is_null());
    EXPECT_EQ(superCount("body LIKE '" + tag + "%'"), 2);
    EXPECT_EQ(superCount("body = '" + tag + "-b' AND n = 0"), 1); // an absent key takes the column default

    const Json updated =
        runSync(sb->from("cl_notes").update({{"n", 5}}).like("body", tag + "*").select("body,n").execute());
    EXPECT_EQ(column(updated, "n"), (QStringList{"5", "5"}));

    const Json one = runSync(
        sb->from("cl_notes").insert({{"store_id", s1()}, {"body", (tag + "-c").toStdString()}}).select("n").single().execute());
    // single() gives a plain object instead of a one-row array, and n is the column default.
    EXPECT_EQ(one, Json({{"n", 0}}));

    const Json removed = runSync(sb->from("cl_notes").delete_().like("body", tag + "*").select("body").execute());
    // The two rows of the first insert and the -c row added since.
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_EQ(superCount("body LIKE '" + tag + "%'"), 0);

    // a write without a filter is refused
    const BackendError unfiltered = errorOf(sb->from("cl_notes").update({{"n", 1}}).execute());
    EXPECT_EQ(unfiltered.status(), 400);
    EXPECT_EQ(unfiltered.code(), "21000");
}

TEST(LiveWrite, SingularWritesRollBackWhenNotExactlyOneRow) {
    auto sb = client(LiveWorld::get().aliceToken);
    const QString tag = uuid();
    runSync(sb->from("cl_notes")
                .insert(Json::array({{{"store_id", s1()}, {"body", (tag + "-1").toStdString()}},
                                     {{"store_id", s1()}, {"body", (tag + "-2").toStdString()}}}))
                .execute());

    // The pattern matches two rows, so the answer is not singular. The count of n = 9 below must
    // be 0, which shows that the error left neither row changed.
    const BackendError many =
        errorOf(sb->from("cl_notes").update({{"n", 9}}).like("body", tag + "*").select().single().execute());
    EXPECT_TRUE(many.isNotSingular());
    EXPECT_EQ(superCount("body LIKE '" + tag + "%' AND n = 9"), 0);

    // maybeSingle: no row written is an answer, not an error
    EXPECT_TRUE(
        runSync(sb->from("cl_notes").update({{"n", 9}}).eq("body", ("nothing-" + tag).toStdString()).select().maybeSingle().execute())
            .is_null());
    EXPECT_EQ(runSync(sb->from("cl_notes").update({{"n", 7}}).eq("body", (tag + "-1").toStdString()).select("n").maybeSingle().execute()),
              Json({{"n", 7}}));
    // A delete keeps the same rule: two rows match, so both must still be there afterwards,
    // including the one now at n = 7.
    EXPECT_TRUE(errorOf(sb->from("cl_notes").delete_().like("body", tag + "*").select().maybeSingle().execute())
                    .isNotSingular());
    EXPECT_EQ(superCount("body LIKE '" + tag + "%'"), 2);
}

TEST(LiveWrite, UpsertOnANaturalKeyAndDuplicates) {
    auto sb = client(LiveWorld::get().aliceToken);
    const std::string key = uuid().toStdString();
    // Conflicts are judged by the unique (store_id, key) pair. The rows carry no id, so a conflict
    // on the generated primary key could not find the existing row.
    const UpsertOptions natural{.onConflict = "store_id,key"};
    // executeWithCount() is used for its status, which tells a new row (201) from a merged one
    // (200).
    auto upsert = [&](const char *value, UpsertOptions options) {
        return runSync(sb->from("cl_settings")
                           .upsert({{"store_id", s1()}, {"key", key}, {"value", value}}, options)
                           .select("key,value")
                           .executeWithCount());
    };
    const QueryResult first = upsert("1", natural);
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(first.data, Json::array({{{"key", key}, {"value", "1"}}}));
    const QueryResult merged = upsert("2", natural);
    EXPECT_EQ(merged.status, 200);
    EXPECT_EQ(merged.data[0]["value"], "2");
    // ignoreDuplicates keeps the row that is there, so the value stays 2 and 3 is discarded.
    upsert("3", UpsertOptions{.onConflict = "store_id,key", .ignoreDuplicates = true});
    auto &be = testsupport::TestBackend::instance();
    // string_agg checks two things at once: a duplicate row would give a list such as "2,3", and
    // an overwrite "3".
    EXPECT_EQ(be.scalar(QStringLiteral("SELECT string_agg(value, ',') FROM cl_settings WHERE key = $1"),
                        {QString::fromStdString(key)}),
              "2");

    // rows with different keys: missing ones are null
    const std::string k2 = key + "-2";
    runSync(sb->from("cl_settings")
                .upsert(Json::array({{{"store_id", s1()}, {"key", key}, {"value", "4"}}, {{"store_id", s1()}, {"key", k2}}}),
                        natural)
                .execute());
    // coalesce is needed because string_agg skips nulls and joining a null with || gives null;
    // without it the second key would vanish from the result.
    EXPECT_EQ(be.scalar(QStringLiteral("SELECT string_agg(key || '=' || coalesce(value, 'NULL'), ',' ORDER BY key)"
                                       " FROM cl_settings WHERE key LIKE $1 || '%'"),
                        {QString::fromStdString(key)}),
              QString::fromStdString(key + "=4," + k2 + "=NULL"));

    // the same natural key without upsert, and a retried insert of the same id
    const BackendError dup =
        errorOf(sb->from("cl_settings").insert({{"store_id", s1()}, {"key", key}, {"value", "x"}}).execute());
    EXPECT_EQ(dup.status(), 409);
    EXPECT_EQ(dup.code(), "23505");
    EXPECT_TRUE(dup.isDuplicate());
    const Json note = {{"id", uuid().toStdString()}, {"store_id", s1()}, {"body", uuid().toStdString()}};
    runSync(sb->from("cl_notes").insert(note).execute());
    // Sending the same note again repeats its id, as a retry after a lost answer would, and
    // isDuplicate() lets the caller recognise that case.
    EXPECT_TRUE(errorOf(sb->from("cl_notes").insert(note).execute()).isDuplicate());
}

TEST(LiveWrite, FunctionsWithScalarSetRowAndEmptyResults) {
    // carol works in both stores, which the insert of notes for S1 and S2 in one request below
    // requires.
    auto sb = client(LiveWorld::get().carolToken);
    EXPECT_EQ(runSync(sb->rpc("cl_add", {{"a", 2}, {"b", 3}}).execute()), 5);
    // b is left out and takes its SQL default 1, so 2 + 1 = 3.
    EXPECT_EQ(runSync(sb->rpc("cl_add", {{"a", 2}}).execute()), 3);
    EXPECT_EQ(runSync(sb->rpc("cl_maybe_text", {{"p", "a,b \"c\" +1"}}).execute()), "a,b \"c\" +1");
    EXPECT_TRUE(runSync(sb->rpc("cl_maybe_text", {{"p", nullptr}}).execute()).is_null());

    // a set of scalars, and an empty set
    const std::string empty = uuid().toStdString();
    // The negative n values keep these notes apart from those of the other tests here, which use 0
    // or more, so a negative max_n can match only these three.
    runSync(sb->from("cl_notes")
                .insert(Json::array({{{"store_id", s2()}, {"body", "rpc-b"}, {"n", -50}},
                                     {{"store_id", s2()}, {"body", "rpc-a"}, {"n", -40}},
                                     {{"store_id", s1()}, {"body", "rpc-c"}, {"n", -30}}}))
                .execute());
    // -35 lets through -50 and -40 but not -30. Ordering by body puts rpc-a first, the reverse of
    // the order by n.
    const Json names = runSync(sb->rpc("cl_notes_below", {{"max_n", -35}}).select("body").order("body", {.ascending = true}).execute());
    EXPECT_EQ(names, Json::array({{{"body", "rpc-a"}}, {{"body", "rpc-b"}}}));
    // All three notes lie below -1; the filter applied to the function's rows leaves the one in
    // S1.
    const Json filtered = runSync(sb->rpc("cl_notes_below", {{"max_n", -1}}).select("body").eq("store_id", s1()).execute());
    EXPECT_EQ(filtered, Json::array({{{"body", "rpc-c"}}}));
    EXPECT_EQ(runSync(sb->rpc("cl_notes_below", {{"max_n", -1000}}).execute()), Json::array());
    // empty is a new id that belongs to no store, so the set has no rows and arrives as [] and not
    // as null.
    EXPECT_EQ(runSync(sb->rpc("cl_names", {{"p_store", empty}}).execute()), Json::array());

    // void: no body
    const std::string id =
        runSync(sb->from("cl_notes").select("id").eq("body", "rpc-a").single().execute())["id"].get<std::string>();
    // rpc-a goes from -40 to -35, which the read below confirms, as a void function returns
    // nothing to check.
    const QueryResult bumped = runSync(sb->rpc("cl_bump", {{"p_id", id}, {"p_delta", 5}}).executeWithCount());
    EXPECT_EQ(bumped.status, 204);
    EXPECT_TRUE(bumped.data.is_null());
    EXPECT_EQ(runSync(sb->from("cl_notes").select("n").eq("id", id).single().execute())["n"], -35);

    // errors raised by a function, and an unknown function
    const BackendError raised = errorOf(sb->rpc("cl_fail", {{"msg", "Hết hàng"}}).execute());
    // RAISE EXCEPTION without a code uses SQLSTATE P0001. The Vietnamese message, detail and hint
    // must come back unchanged.
    EXPECT_EQ(raised.status(), 400);
    EXPECT_EQ(raised.code(), "P0001");
    EXPECT_EQ(raised.message(), "Hết hàng");
    EXPECT_EQ(raised.detailsText(), "chi tiết");
    EXPECT_EQ(raised.hintText(), "gợi ý");
    const BackendError unknown = errorOf(sb->rpc("cl_nope").execute());
    EXPECT_EQ(unknown.status(), 404);
    EXPECT_EQ(unknown.code(), "PGRST202");
}

TEST(LiveWrite, RequestHeadersStayWithTheirRequest) {
    const LiveWorld &w = LiveWorld::get();
    // Both clients carry the same token, so a header that passed from one to the other would show
    // in cl_whoami's answer.
    auto sb = client(w.carolToken);
    auto other = client(w.carolToken);
    auto whoami = [](const QueryBuilder &q) { return runSync(q.execute()); };

    // setHeader() stays on the client until removed, while header() on a query replaces it for
    // that one request.
    sb->setHeader("x-store-id", w.s1.toUtf8());
    EXPECT_EQ(whoami(sb->rpc("cl_whoami"))["store"], s1());
    const Json once = whoami(sb->rpc("cl_whoami").header("x-store-id", w.s2.toUtf8()).header("x-once", "1"));
    EXPECT_EQ(once["store"], s2());
    EXPECT_EQ(once["headers"]["x-once"], "1");
    EXPECT_EQ(once["uid"], w.carol.toStdString());
    EXPECT_EQ(once["role"], "authenticated");

    const Json after = whoami(sb->rpc("cl_whoami"));
    EXPECT_EQ(after["store"], s1());
    EXPECT_FALSE(after["headers"].contains("x-once"));
    EXPECT_TRUE(whoami(other->rpc("cl_whoami"))["store"].is_null());

    sb->removeHeader("x-store-id");
    EXPECT_TRUE(whoami(sb->rpc("cl_whoami"))["store"].is_null());
    // An empty token signs the client out, and the next request falls back to the anon role.
    sb->setAccessToken({});
    EXPECT_EQ(whoami(sb->rpc("cl_whoami"))["role"], "anon");
}

TEST(LiveWrite, StoreHeaderScopesReadsOfAUserButNeverGrants) {
    const LiveWorld &w = LiveWorld::get();
    const QString tag = uuid();
    auto seed = serviceClient();
    runSync(seed->from("cl_notes")
                .insert(Json::array({{{"store_id", s1()}, {"body", (tag + "-1").toStdString()}},
                                     {{"store_id", s2()}, {"body", (tag + "-2").toStdString()}}}))
                .execute());
    // The query has no store filter, so row security alone decides which of the two notes come
    // back.
    auto bodies = [&](BackendClient &c) {
        return column(runSync(c.from("cl_notes").select("body").like("body", tag + "*").execute()), "body");
    };
    const QStringList both{tag + "-1", tag + "-2"};

    auto carol = client(w.carolToken);
    EXPECT_EQ(bodies(*carol), both);
    carol->setHeader("x-store-id", w.s1.toUtf8());
    EXPECT_EQ(bodies(*carol), QStringList{tag + "-1"});
    carol->setHeader("x-store-id", w.s2.toUtf8());
    EXPECT_EQ(bodies(*carol), QStringList{tag + "-2"});

    auto alice = client(w.aliceToken);
    EXPECT_EQ(bodies(*alice), QStringList{tag + "-1"});
    alice->setHeader("x-store-id", w.s2.toUtf8());
    // alice is no member of S2, so the header leaves nothing: her S1 rows are outside it and the
    // S2 rows are not hers.
    EXPECT_EQ(bodies(*alice), QStringList());
    // writes follow membership: the header neither allows S2 nor blocks S1
    const BackendError denied = errorOf(alice->from("cl_notes").insert({{"store_id", s2()}, {"body", "x"}}).execute());
    EXPECT_EQ(denied.status(), 403);
    EXPECT_EQ(denied.code(), "42501");
    // The header still names S2 here, so this client could not read the new row back; superCount()
    // checks it instead.
    runSync(alice->from("cl_notes").insert({{"store_id", s1()}, {"body", (tag + "-3").toStdString()}}).execute());
    EXPECT_EQ(superCount("body = '" + tag + "-3'"), 1);

    // without a user nothing of a store table is readable
    auto anon = client();
    // The same SQLSTATE as the refused insert, but the status is 401 because no user is signed in,
    // where alice got 403.
    const BackendError anonymous = errorOf(anon->from("cl_notes").execute());
    EXPECT_EQ(anonymous.status(), 401);
    EXPECT_EQ(anonymous.code(), "42501");
}
